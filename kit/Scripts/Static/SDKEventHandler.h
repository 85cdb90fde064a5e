#pragma once
// Every analytics event of the game goes through here: each call makes its analytics calls in a
// fixed order and then writes one plain line to the engine log.
#include <map>
#include <string>
#include <string_view>

class SDKEventHandler {
public:
    SDKEventHandler() = delete;

    // Game started for the shown level number.
    static void Start(int level);
    // Game finished (completed) and "Win:Level:{level}".
    static void Win(int level);
    // Game finished (not completed) and "Lose:Level:{level}_{stage}"; the log line names the level only.
    static void Lose(int level, int stage);
    static void Restart(int level);
    // The fifth connector slot was bought.
    static void SlotBooster(int level);
    static void PlayOn(int level);

    // Log lines only: nothing reaches the analytics service.
    static void SendEvent(std::string_view eventName, const std::map<std::string, std::string>& eventData);
    static void SendEvent(std::string_view eventName);
    static void SendEvent(std::string_view eventName, std::string_view eventData);
    static void SendEvent(std::string_view eventName, const char* eventData) {
        SendEvent(eventName, std::string_view(eventData));
    }
    static void SendEvent(std::string_view eventName, int eventData);
    static void SendEvent(std::string_view eventName, float eventData);
};
