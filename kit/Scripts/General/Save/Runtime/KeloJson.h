#pragma once
// The JSON form of the file save: nlohmann's JSON with checked numbers. nlohmann's own conversion
// casts any number into any arithmetic field (1e300 into an int is undefined behaviour, -5.1 into
// an unsigned wraps, 1.9 becomes 1), so a file could hand back a value it never held. Here an
// integer field takes only an integer value inside its range and a floating-point field any
// finite number inside its range; anything else is an error, which the file save reports as
// content not of the type.
//
// A saved type maps its fields with KELO_JSON_FIELDS(Type, field...), written like
// NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE but for any JSON type, so that the check reaches every field
// (a mapping for plain nlohmann::json alone does not compile with the file save).
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

template <class T, class = void> struct KeloJsonSerializer;

using KeloJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t,
                                      double, std::allocator, KeloJsonSerializer>;

// A JSON value that does not fit the field it is read into.
class KeloJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace KeloJsonDetail {

template <class E> std::string Describe() {
    if constexpr (std::is_floating_point_v<E>)
        return std::to_string(sizeof(E) * 8) + "-bit floating-point field";
    else
        return std::to_string(sizeof(E) * 8) + "-bit " + (std::is_signed_v<E> ? "signed" : "unsigned") +
               " integer field";
}

template <class E, class J> [[noreturn]] void Refuse(const J& j) {
    throw KeloJsonError("the value " + j.dump() + " does not fit a " + Describe<E>());
}

// The value of a JSON number as E, when it is one E can hold exactly (integers) or within its
// range (floating point); refused otherwise. No conversion here can overflow.
template <class E, class J> E Number(const J& j) {
    if constexpr (std::is_integral_v<E>) {
        constexpr uint64_t max = static_cast<uint64_t>(std::numeric_limits<E>::max());
        if (j.is_number_unsigned()) {
            const uint64_t v = j.template get_ref<const uint64_t&>();
            if (v <= max) return static_cast<E>(v);
        } else if (j.is_number_integer()) {
            const int64_t v = j.template get_ref<const int64_t&>();
            if (v >= 0 ? static_cast<uint64_t>(v) <= max
                       : std::is_signed_v<E> && v >= static_cast<int64_t>(std::numeric_limits<E>::min()))
                return static_cast<E>(v);
        }
        Refuse<E>(j);
    } else {
        double v = 0;
        if (j.is_number_float())
            v = j.template get_ref<const double&>();
        else if (j.is_number_unsigned())
            v = static_cast<double>(j.template get_ref<const uint64_t&>());
        else if (j.is_number_integer())
            v = static_cast<double>(j.template get_ref<const int64_t&>());
        else
            Refuse<E>(j);
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<E>::max()))
            Refuse<E>(j);
        return static_cast<E>(v);
    }
}

} // namespace KeloJsonDetail

// nlohmann's conversions, except for numbers, which are checked.
template <class T, class> struct KeloJsonSerializer {
    template <class J, class U>
    static auto to_json(J& j, U&& value) -> decltype(::nlohmann::to_json(j, std::forward<U>(value)), void()) {
        ::nlohmann::to_json(j, std::forward<U>(value));
    }
    template <class J, class U>
    static auto from_json(J&& j, U& value)
        -> decltype(::nlohmann::from_json(std::forward<J>(j), value), void()) {
        if constexpr (std::is_arithmetic_v<U> && !std::is_same_v<U, bool>)
            value = KeloJsonDetail::Number<U>(j);
        else
            ::nlohmann::from_json(std::forward<J>(j), value);
    }
};

// Field mapping for a type saved in JSON: to_json / from_json for any nlohmann JSON type.
#define KELO_JSON_FIELDS(Type, ...)                                                                          \
    template <class KeloJsonType,                                                                            \
              std::enable_if_t<nlohmann::detail::is_basic_json<KeloJsonType>::value, int> = 0>               \
    void to_json(KeloJsonType& nlohmann_json_j, const Type& nlohmann_json_t) {                               \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                             \
    }                                                                                                        \
    template <class KeloJsonType,                                                                            \
              std::enable_if_t<nlohmann::detail::is_basic_json<KeloJsonType>::value, int> = 0>               \
    void from_json(const KeloJsonType& nlohmann_json_j, Type& nlohmann_json_t) {                             \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM, __VA_ARGS__))                           \
    }
