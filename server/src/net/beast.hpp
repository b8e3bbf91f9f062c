#pragma once
// Namespace aliases shared by the transport code.
#include <boost/asio.hpp>
#include <boost/beast.hpp>

namespace telvy {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
} // namespace telvy
