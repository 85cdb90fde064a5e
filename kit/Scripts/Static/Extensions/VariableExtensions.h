#pragma once
// Time texts: "m:ss" and "h:mm:ss", the first piece unlimited (3600 s is "60:00").
#include <string>

namespace Kelo::VariableExtensions {

// Minutes = floor(time / 60), seconds = floor of the remainder (with the sign of time).
std::string KeConvertToMinutesAndSeconds(float time);
// Whole-number division: quotients towards zero, remainders with the sign of time.
std::string KeConvertToMinutesAndSeconds(int time);
std::string KeConvertToHoursMinutesAndSeconds(int time);

} // namespace Kelo::VariableExtensions
