/*
 * Routes script requests to the answers registered for their entry and action. serve() hooks a
 * router into the server: a message is decoded into a Request, given a reply and passed to
 * route(), and if no answer takes it the message goes back to the server. The list of screen areas
 * is included twice, once to declare their registration functions and once to call them.
 */
#include "testserver/script/ScriptRouter.h"

#include "app/net/NetProtocol.h"
#include "platform/Log.h"

namespace testserver::script {

#define SCRIPT_AREA(name) void registerScriptArea_##name(Router& router);
#include "testserver/script/ScriptAreas.def"
#undef SCRIPT_AREA

void Request::push(std::string_view type, const platform::Json& pushData) const {
    if (reply) reply(Writer(NetProtocol::cNotifyPushLuaTable).z(type).z(pushData.dump()));
}

// The action is read from the decoded data, so decoding comes first. A payload that is not JSON
// leaves null data and an empty action.
Request Request::of(int session, std::string entry, std::string payload) {
    Request r;
    r.session = session;
    r.entry = std::move(entry);
    r.payload = std::move(payload);
    r.data = platform::decodeJson(r.payload).value_or(platform::Json());
    r.action = actionOf(r.data);
    return r;
}

std::string actionOf(const platform::Json& data) {
    if (!data.is_object()) return {};
    if (auto c = data.find("cmd"); c != data.end() && c->is_string()) return c->get<std::string>();
    // A number becomes its JSON text, so an actionid of 5 matches an answer registered under "5".
    if (auto a = data.find("actionid"); a != data.end() && !a->is_null())
        return a->is_string() ? a->get<std::string>() : a->dump();
    return {};
}

bool Router::add(std::string entry, std::string action, Answer answer) {
    auto key = std::make_pair(std::move(entry), std::move(action));
    if (answers_.count(key)) {
        platform::log("testserver: script {} '{}' already has an answer; the second is refused", key.first,
                      key.second);
        return false;
    }
    answers_.emplace(std::move(key), std::move(answer));
    return true;
}

// Looks for the exact pair only; an entry's empty-action answer doesn't count for its other
// actions, though route() would use it.
bool Router::has(std::string_view entry, std::string_view action) const {
    return answers_.count(std::make_pair(std::string(entry), std::string(action))) > 0;
}

std::vector<std::pair<std::string, std::string>> Router::keys() const {
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(answers_.size());
    for (const auto& entry : answers_) out.push_back(entry.first);
    return out;
}

bool Router::route(Request request) {
    // The stored copy drops the reply, which points at a live session and must not outlast it.
    Request record = request;
    record.reply = nullptr;
    requests_.push_back(std::move(record));
    auto it = answers_.find(std::make_pair(request.entry, request.action));
    // The empty action is the entry's catch-all, tried only after the exact pair.
    if (it == answers_.end()) it = answers_.find(std::make_pair(request.entry, std::string()));
    if (it == answers_.end()) return false;
    Answer answer = it->second;
    answer(request);
    return true;
}

void Router::forgetSession(int session) {
    std::erase_if(requests_, [session](const Request& r) { return r.session == session; });
}

void serve(GameServer& server, std::shared_ptr<Router> router) {
    // A finished session leaves nothing of its requests behind.
    server.onClosed([weak = std::weak_ptr<Router>(router)](Session& s) {
        // The weak pointer lets this callback outlive the router without keeping it alive.
        if (auto r = weak.lock()) r->forgetSession(s.number());
    });
    // Moves the router into the handler, so the weak pointer above has to be made first.
    server.on(NetProtocol::cReqPushLuaTable, [router = std::move(router), &server](Session& s, Message& m) {
        // Reads from a copy, so an unanswered message can be passed on with its body unread.
        native::ByteArray body = m.body;
        std::string entry = body.readString();
        std::string payload = body.readString();
        if (body.bad()) {
            platform::log("testserver: session {}: short script request dropped", s.number());
            return;
        }
        Request r = Request::of(s.number(), std::move(entry), std::move(payload));
        // A plain pointer: the reply may be used only while the session exists, so an answer
        // should not keep it for later.
        Session* session = &s;
        r.reply = [session](const Writer& w) { session->send(w); };
        if (!router->route(std::move(r))) server.pass(s, std::move(m));
    });
}

void addScriptAreas(Router& router) {
#define SCRIPT_AREA(name) registerScriptArea_##name(router);
#include "testserver/script/ScriptAreas.def"
#undef SCRIPT_AREA
}

std::shared_ptr<Router> installScriptAreas(GameServer& server) {
    auto router = std::make_shared<Router>();
    addScriptAreas(*router);
    serve(server, router);
    return router;
}

}  // namespace testserver::script
