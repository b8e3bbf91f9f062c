/*
 * Builds the request handler: it splits the target, answers 400 when the target cannot be decoded,
 * and sends paths whose first segment is "api" to the REST API and all other paths to the static
 * site.
 */
#include "api/app_handler.hpp"

namespace telvy::api {

net::app_handler make_app_handler(rest_api& rest, web::static_site& site) {
    // rest and site are captured by reference, so both must outlive the handler.
    return [&rest, &site](const app_request& req, const net::request_context& context) {
        auto target = split_target(std::string_view(req.target().data(), req.target().size()));
        if (!target)
            return error_response(req, http::status::bad_request, "잘못된 요청 주소입니다");
        if (!target->segments.empty() && target->segments[0] == "api")
            return rest.handle(req, context, *target);
        return site.handle(req, *target);
    };
}

} // namespace telvy::api
