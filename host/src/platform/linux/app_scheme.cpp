/*
 * Serves the web view's custom URI scheme with WebKitGTK. register_on installs on_request with
 * this object as user data, with no destroy notify, so the AppScheme must outlive the context. It
 * also marks the scheme secure and CORS-enabled. Each request is parsed and must name host "app".
 * Paths that core::is_forwarded_path accepts go to the forwarder with the server URL. Every other
 * path is answered from the asset index with a 200 status, a content type and a length.
 */
#include "app_scheme.hpp"

#include "core/forwarding.hpp"
#include "gobject_ptr.hpp"

namespace telvy::platform::linux_backend {

namespace {

void finish_error(WebKitURISchemeRequest* request, const std::string& text)
{
    // Every failure, including an unknown host or a missing asset, reaches WebKit as
    // G_IO_ERROR_NOT_FOUND, with the text as its message.
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

} // namespace

AppScheme::AppScheme(const core::AssetIndex& assets, std::string server_url)
    : m_assets(assets), m_server_url(std::move(server_url))
{
}

void AppScheme::register_on(WebKitWebContext* context)
{
    webkit_web_context_register_uri_scheme(context, app_scheme, on_request, this, nullptr);
    auto* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
}

void AppScheme::on_request(WebKitURISchemeRequest* request, gpointer self)
{
    static_cast<AppScheme*>(self)->handle(request);
}

void AppScheme::handle(WebKitURISchemeRequest* request)
{
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    GError* raw_error = nullptr;
    // G_URI_FLAGS_ENCODED leaves percent-escapes in the path and query as they came, so both pass
    // on still encoded.
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, &raw_error);
    if (!parsed) {
        // GErrorPtr takes ownership of the error and frees it on return.
        GErrorPtr error(raw_error);
        return finish_error(request, error->message);
    }
    // Host and query can be null and become empty strings. GLib never returns a null path, though
    // it may be empty.
    std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    std::string path = g_uri_get_path(parsed);
    std::string query = g_uri_get_query(parsed) ? g_uri_get_query(parsed) : "";
    // The strings were copied first, because the getters return memory owned by the GUri.
    g_uri_unref(parsed);

    if (host != "app")
        return finish_error(request, "unknown host: " + host);
    if (core::is_forwarded_path(path))
        return m_forwarder.forward(request, core::forward_url(m_server_url, path, query));
    serve_file(request, path);
}

void AppScheme::serve_file(WebKitURISchemeRequest* request, const std::string& path)
{
    auto asset = m_assets.serve(path);
    if (!asset)
        return finish_error(request, asset.error().message);

    // The size is read before the move, which empties asset->body.
    auto size = asset->body.size();
    // The vector moves to the heap so the GBytes can point at its data without a copy. The free
    // function deletes it when the last reference to the bytes is dropped.
    auto* body = new std::vector<std::uint8_t>(std::move(asset->body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), size, [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    // The stream holds its own reference, so dropping this one leaves the bytes alive until the
    // stream is done with them.
    g_bytes_unref(bytes);

    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_response_set_content_type(response.get(), asset->content_type.c_str());
    // Ownership of these headers passes to the response in
    // webkit_uri_scheme_response_set_http_headers.
    auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Text-like types get a UTF-8 charset. For example, "application/json" matches "json" and
    // becomes "application/json; charset=utf-8", while "image/png" stays as it is.
    bool text = asset->content_type.starts_with("text/") || asset->content_type.ends_with("json") ||
                asset->content_type == "image/svg+xml";
    auto content_type = asset->content_type + (text ? "; charset=utf-8" : "");
    soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
    soup_message_headers_replace(headers, "Content-Length", std::to_string(size).c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace telvy::platform::linux_backend
