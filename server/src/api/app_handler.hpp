#pragma once
// The one handler of every non-hub request: /api/ to the REST API, everything else to the static site.
#include "api/rest_api.hpp"
#include "web/static_site.hpp"

namespace telvy::api {

net::app_handler make_app_handler(rest_api& rest, web::static_site& site);

} // namespace telvy::api
