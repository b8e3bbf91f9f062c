/*
 * Runs HTTPS GET requests on one libsoup session and hands each result to a callback. create
 * builds the session with a user agent, a timeout and, when given, a certificate file as the only
 * trust store; get refuses any address that is not https, and on_read takes in the whole body,
 * checks the final address and the status, and calls done once with either the bytes or an error
 * text.
 */
#include "https_fetch.hpp"

#include <memory>

namespace telvy::platform::linux_backend {

namespace {

// Seconds without progress before a download is given up.
constexpr guint idle_timeout = 60;

// The state of one download, owned by on_read through unique_ptr so that it is freed on every
// return.
struct Request {
    SoupMessage* message;
    HttpsFetch::Done done;
};

// Takes ownership of the error and frees it after copying its message.
std::string error_text(GError* error)
{
    std::string text = error->message;
    g_error_free(error);
    return text;
}

} // namespace

Result<std::unique_ptr<HttpsFetch>> HttpsFetch::create(const std::string& user_agent,
                                                       const std::optional<std::string>& ca_file)
{
    // timeout is libsoup's I/O timeout, in seconds.
    SoupSession* session = soup_session_new_with_options("user-agent", user_agent.c_str(), "timeout", idle_timeout,
                                                         nullptr);
    if (ca_file) {
        GError* error = nullptr;
        GTlsDatabase* database = g_tls_file_database_new(ca_file->c_str(), &error);
        if (!database) {
            g_object_unref(session);
            return Error{"cannot read the certificate authorities in " + *ca_file + ": " + error_text(error)};
        }
        // With a database set, only the certificate authorities read from ca_file are trusted.
        soup_session_set_tls_database(session, database);
        g_object_unref(database);
    }
    return std::unique_ptr<HttpsFetch>(new HttpsFetch(session));
}

HttpsFetch::~HttpsFetch()
{
    // Cancels the downloads still in flight before the session is released.
    soup_session_abort(m_session);
    g_object_unref(m_session);
}

void HttpsFetch::get(const std::string& url, Done done)
{
    // An address that does not parse, or parses with another scheme such as http, fails right away
    // through done without any request.
    GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
    if (!uri || g_strcmp0(g_uri_get_scheme(uri), "https") != 0) {
        if (uri)
            g_uri_unref(uri);
        return done(Error{"not an https address: " + url});
    }
    SoupMessage* message = soup_message_new_from_uri("GET", uri);
    g_uri_unref(uri);
    auto* request = new Request{message, std::move(done)};
    soup_session_send_and_read_async(m_session, message, G_PRIORITY_DEFAULT, nullptr, on_read, request);
}

void HttpsFetch::on_read(GObject* session, GAsyncResult* result, gpointer data)
{
    // Taking ownership first frees the Request on every return below.
    std::unique_ptr<Request> request(static_cast<Request*>(data));
    GError* error = nullptr;
    GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(session), result, &error);
    auto status = soup_message_get_status(request->message);
    const char* reason = soup_message_get_reason_phrase(request->message);
    // E.g. status 404 with reason Not Found gives "HTTP 404 Not Found"; an empty reason gives just
    // "HTTP 404".
    std::string status_text = "HTTP " + std::to_string(status) + (reason && *reason ? std::string(" ") + reason : "");
    // A redirect may not lead off https.
    bool secure = g_strcmp0(g_uri_get_scheme(soup_message_get_uri(request->message)), "https") == 0;
    g_object_unref(request->message);
    if (!body)
        return request->done(Error{error_text(error)});

    gsize size = 0;
    auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(body, &size));
    Bytes copy(bytes, bytes + size);
    g_bytes_unref(body);
    // The body has already been copied and released, so the checks below can return early without
    // leaking it.
    if (!secure)
        return request->done(Error{"redirected to an address that is not https"});
    // Only 2xx counts as success: 204 passes with an empty body, 404 fails with its status text.
    if (status < 200 || status > 299)
        return request->done(Error{status_text});
    request->done(std::move(copy));
}

} // namespace telvy::platform::linux_backend
