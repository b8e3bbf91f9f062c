/*
 * Forwards a custom-scheme request from WebKit to an HTTP server with libsoup and answers it with
 * the server's response as a stream. forward copies the method and headers into a SoupMessage; a
 * request with a body is first read fully into memory by on_body_read, then send starts the
 * exchange and on_sent turns the reply into a WebKitURISchemeResponse whose body is the live input
 * stream. Each heap-allocated Exchange holds a reference to the WebKit request and is deleted
 * exactly once, either by fail or at the end of on_sent.
 */
#include "forwarder.hpp"

#include "core/forwarding.hpp"
#include "gobject_ptr.hpp"

#include <gio/gio.h>

#include <string_view>

namespace telvy::platform::linux_backend {

namespace {

// One request on its way: holds the page's request until it is answered.
struct Exchange {
    // The reference taken in forward; it is dropped when the Exchange is deleted, after the
    // request has been finished.
    GObjectPtr<WebKitURISchemeRequest> request;
    GObjectPtr<SoupMessage> message;
    // Kept only for the text of errors.
    std::string url;
};

// Finishes the page's request with a G_IO_ERROR_FAILED error naming the URL and frees the
// exchange; callers must not touch it afterwards.
void fail(Exchange* exchange, const std::string& text)
{
    GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_FAILED, "forward %s: %s", exchange->url.c_str(),
                                text.c_str()));
    webkit_uri_scheme_request_finish_error(exchange->request.get(), error.get());
    delete exchange;
}

void copy_request_header(const char* name, const char* value, gpointer data)
{
    std::string_view key = name;
    // libsoup writes Host and Content-Length itself. The body comes back to WebKit as sent, and
    // WebKit does not decode it for a custom scheme, so no content coding is asked for.
    if (core::is_hop_by_hop_header(key) || g_ascii_strcasecmp(name, "Host") == 0 ||
        g_ascii_strcasecmp(name, "Content-Length") == 0 || g_ascii_strcasecmp(name, "Accept-Encoding") == 0)
        return;
    // data is the outgoing SoupMessage that forward passes in.
    soup_message_headers_append(soup_message_get_request_headers(static_cast<SoupMessage*>(data)), name, value);
}

void copy_response_header(const char* name, const char* value, gpointer data)
{
    // Hop-by-hop headers describe the connection to the server, not the response that WebKit
    // receives.
    if (core::is_hop_by_hop_header(name))
        return;
    soup_message_headers_append(static_cast<SoupMessageHeaders*>(data), name, value);
}

void on_sent(GObject* session, GAsyncResult* result, gpointer data)
{
    auto* exchange = static_cast<Exchange*>(data);
    GError* raw_error = nullptr;
    // The stream is returned once the headers have arrived, so the response built below carries
    // the rest of the body as it comes in.
    GObjectPtr<GInputStream> body(soup_session_send_finish(SOUP_SESSION(session), result, &raw_error));
    if (!body) {
        GErrorPtr error(raw_error);
        // By GLib's error convention raw_error is set whenever the stream is null.
        return fail(exchange, error->message);
    }
    auto* message = exchange->message.get();
    auto* source_headers = soup_message_get_response_headers(message);
    auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_foreach(source_headers, copy_response_header, headers);

    // A declared Content-Length is passed on and any other framing gives -1, the unknown length: a
    // 512-byte JSON reply gives 512, a chunked event stream -1.
    goffset length = soup_message_headers_get_encoding(source_headers) == SOUP_ENCODING_CONTENT_LENGTH
                         ? soup_message_headers_get_content_length(source_headers)
                         : -1;
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(body.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), soup_message_get_status(message),
                                          soup_message_get_reason_phrase(message));
    if (const char* type = soup_message_headers_get_content_type(source_headers, nullptr))
        webkit_uri_scheme_response_set_content_type(response.get(), type);
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(exchange->request.get(), response.get());
    delete exchange;
}

void send(Exchange* exchange, SoupSession* session)
{
    soup_session_send_async(session, exchange->message.get(), G_PRIORITY_DEFAULT, nullptr, on_sent, exchange);
}

// Carries the exchange and a session reference through the asynchronous body read; it is freed
// first thing in on_body_read.
struct BodyRead {
    Exchange* exchange;
    SoupSession* session;
};

void on_body_read(GObject* sink, GAsyncResult* result, gpointer data)
{
    auto* read = static_cast<BodyRead*>(data);
    auto* exchange = read->exchange;
    auto* session = read->session;
    delete read;
    GError* raw_error = nullptr;
    // Splicing returns the number of bytes moved, or -1 with raw_error set.
    if (g_output_stream_splice_finish(G_OUTPUT_STREAM(sink), result, &raw_error) < 0) {
        GErrorPtr error(raw_error);
        g_object_unref(sink);
        g_object_unref(session);
        return fail(exchange, error->message);
    }
    // Takes the buffered body out of the memory stream so that the stream can be released.
    GBytes* bytes = g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(sink));
    g_object_unref(sink);
    // A null content type keeps the page's own Content-Type header.
    soup_message_set_request_body_from_bytes(exchange->message.get(), nullptr, bytes);
    g_bytes_unref(bytes);
    // The session reference taken in forward kept the session alive during the read; it is dropped
    // only once the send has been started.
    send(exchange, session);
    g_object_unref(session);
}

} // namespace

// At most 64 connections, 32 to one host, so that several open event streams still leave
// connections for ordinary calls; timeout and idle-timeout are in seconds.
Forwarder::Forwarder()
    : m_session(soup_session_new_with_options("max-conns", 64, "max-conns-per-host", 32, "timeout", 300,
                                              "idle-timeout", 60, nullptr))
{
    // Without the decoder libsoup neither asks for nor decodes compressed bodies, so the stream
    // handed to WebKit carries the server's bytes as sent.
    soup_session_remove_feature_by_type(m_session, SOUP_TYPE_CONTENT_DECODER);
}

Forwarder::~Forwarder() { g_object_unref(m_session); }

void Forwarder::forward(WebKitURISchemeRequest* request, const std::string& url)
{
    // The extra reference keeps the WebKit request alive until it is finished asynchronously.
    auto* exchange = new Exchange{GObjectPtr<WebKitURISchemeRequest>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
                                  nullptr, url};
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    // A request without a method is sent as GET; soup_message_new gives null for a URL it cannot
    // parse.
    exchange->message.reset(soup_message_new(method ? method : "GET", url.c_str()));
    if (!exchange->message)
        return fail(exchange, "not a valid address");
    if (auto* headers = webkit_uri_scheme_request_get_http_headers(request))
        soup_message_headers_foreach(headers, copy_request_header, exchange->message.get());

    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    // Without a body the message is sent at once.
    if (!body)
        return send(exchange, m_session);
    // The upload is read into a growing memory buffer before sending, so its whole size is known
    // when the message goes out.
    auto* sink = g_memory_output_stream_new_resizable();
    g_output_stream_splice_async(sink, body, static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE | G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
                                 G_PRIORITY_DEFAULT, nullptr,
                                 on_body_read, new BodyRead{exchange, SOUP_SESSION(g_object_ref(m_session))});
    // Releases the reference returned by the body getter.
    g_object_unref(body);
}

} // namespace telvy::platform::linux_backend
