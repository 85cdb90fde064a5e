#pragma once
// The events file: what the phone-service stand-ins were asked, one JSON object a line, each with
// the frame number ("frame"), the scaled game time in seconds to the microsecond ("time"), the service
// ("service") and the call ("call"), then the call's own values. Off until the player opens a file.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

namespace Events {
// When a stand-in is called: the current runtime's frame count, scaled game time and real time
// (all 0 without a runtime). Every record and every line of the events file carries it.
struct CallTime {
    int frame = 0;
    double time = 0;
    double realtime = 0;
};
CallTime Now();

// Appends to `path` from now on (closing any file opened before); false, logged, when it cannot
// be opened.
bool OpenFile(const std::string& path);
void Close();
bool IsOpen();
// Writes one line when a file is open. `fields` is an object whose members follow the common ones.
void Write(std::string_view service, std::string_view call, const nlohmann::json& fields);
void Write(std::string_view service, std::string_view call);

// What a stand-in was asked, in order: each call is stamped with when it came (the fields of
// CallTime the call has) as it is recorded. Tests assert on these.
template <class Call> class Recorder {
public:
    Call& Record(Call call) {
        const CallTime now = Now();
        call.frame = now.frame;
        if constexpr (requires { call.time; }) call.time = now.time;
        if constexpr (requires { call.realtime; }) call.realtime = now.realtime;
        return calls_.emplace_back(std::move(call));
    }
    const std::vector<Call>& calls() const { return calls_; }
    void Clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
};
} // namespace Events

} // namespace engine
