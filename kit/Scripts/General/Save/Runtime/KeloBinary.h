#pragma once
// The file save's own binary form. Every value is written with a one-byte tag of its value type
// and read back only as the type the reader asks for: the file never chooses what is built, it can
// only fail to match. Texts and lists carry a length prefix that is checked against the bytes left,
// so a truncated or damaged file fails cleanly with KeloBinaryError instead of reading past its end.
//
// Little-endian. A document is "KELB", a format byte (1), the root type's name as a text, the value,
// and nothing after it. A record opts in with a KeloBinary specialisation:
//
//   template <> struct KeloBinary<Profile> {
//       static constexpr std::string_view Name = "Profile";
//       static void Write(KeloBinaryWriter& w, const Profile& v) { w.Value(v.coins); w.Value(v.name); }
//       static Profile Read(KeloBinaryReader& r) { Profile p; r.Value(p.coins); r.Value(p.name); return p; }
//   };
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class KeloBinaryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T> struct KeloBinary {};

template <class T>
concept KeloBinaryRecord = requires {
    { KeloBinary<T>::Name } -> std::convertible_to<std::string_view>;
};

namespace KeloBinaryDetail {

enum Tag : uint8_t {
    Bool = 1,
    Signed = 2,
    Unsigned = 3,
    Float = 4,
    Double = 5,
    Text = 6,
    List = 7,
    Record = 8
};

template <class T> struct IsVector : std::false_type {};
template <class E> struct IsVector<std::vector<E>> : std::true_type {};

} // namespace KeloBinaryDetail

template <class T>
concept KeloBinaryValue = std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_same_v<T, float> ||
    std::is_same_v<T, double> || std::is_same_v<T, std::string> || KeloBinaryDetail::IsVector<T>::value ||
    KeloBinaryRecord<T>;

class KeloBinaryWriter {
public:
    template <class T> void Value(const T& v) {
        using namespace KeloBinaryDetail;
        if constexpr (std::is_same_v<T, bool>) {
            Byte(Bool);
            Byte(v ? 1 : 0);
        } else if constexpr (std::is_integral_v<T>) {
            Byte(std::is_signed_v<T> ? Signed : Unsigned);
            Byte(sizeof(T));
            Fixed(v);
        } else if constexpr (std::is_same_v<T, float>) {
            Byte(Float);
            Fixed(std::bit_cast<uint32_t>(v));
        } else if constexpr (std::is_same_v<T, double>) {
            Byte(Double);
            Fixed(std::bit_cast<uint64_t>(v));
        } else if constexpr (std::is_same_v<T, std::string>) {
            Byte(Text);
            Chars(v);
        } else if constexpr (IsVector<T>::value) {
            Byte(List);
            Fixed(static_cast<uint64_t>(v.size()));
            for (const auto& item : v)
                Value(item);
        } else if constexpr (KeloBinaryRecord<T>) {
            Byte(Record);
            Chars(KeloBinary<T>::Name);
            KeloBinary<T>::Write(*this, v);
        } else {
            static_assert(KeloBinaryValue<T>,
                          "no binary form for this type: give it a KeloBinary specialisation");
        }
    }
    template <class T> void Document(const T& v, std::string_view typeName) {
        out_ += "KELB";
        Byte(1);
        Chars(typeName);
        Value(v);
    }
    const std::string& bytes() const { return out_; }

private:
    void Byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
    template <class I> void Fixed(I v) {
        using U = std::make_unsigned_t<I>;
        U u = static_cast<U>(v);
        for (size_t i = 0; i < sizeof(I); i++, u = static_cast<U>(u >> 8))
            Byte(static_cast<uint8_t>(u & 0xff));
    }
    void Chars(std::string_view s) {
        Fixed(static_cast<uint64_t>(s.size()));
        out_.append(s);
    }
    std::string out_;
};

class KeloBinaryReader {
public:
    explicit KeloBinaryReader(std::string_view bytes) : in_(bytes) {}

    template <class T> void Value(T& v) { v = Read<T>(); }
    template <class T> T Read() {
        using namespace KeloBinaryDetail;
        if constexpr (std::is_same_v<T, bool>) {
            Expect(Bool, "a boolean");
            const uint8_t b = Byte();
            if (b > 1) throw KeloBinaryError("a boolean holds " + std::to_string(b));
            return b == 1;
        } else if constexpr (std::is_integral_v<T>) {
            Expect(std::is_signed_v<T> ? Signed : Unsigned,
                   std::is_signed_v<T> ? "a signed number" : "an unsigned number");
            if (Byte() != sizeof(T)) throw KeloBinaryError("a number of another width");
            return static_cast<T>(Fixed<std::make_unsigned_t<T>>());
        } else if constexpr (std::is_same_v<T, float>) {
            Expect(Float, "a float");
            return std::bit_cast<float>(Fixed<uint32_t>());
        } else if constexpr (std::is_same_v<T, double>) {
            Expect(Double, "a double");
            return std::bit_cast<double>(Fixed<uint64_t>());
        } else if constexpr (std::is_same_v<T, std::string>) {
            Expect(Text, "a text");
            return Chars();
        } else if constexpr (IsVector<T>::value) {
            Expect(List, "a list");
            const uint64_t count = Fixed<uint64_t>();
            // Every element takes at least one byte: a count beyond what is left is damage.
            if (count > in_.size()) throw KeloBinaryError("a list longer than the file");
            T list;
            list.reserve(static_cast<size_t>(count));
            for (uint64_t i = 0; i < count; i++)
                list.push_back(Read<typename T::value_type>());
            return list;
        } else if constexpr (KeloBinaryRecord<T>) {
            Expect(Record, "a record");
            if (Chars() != KeloBinary<T>::Name)
                throw KeloBinaryError("a record of another type where " + std::string(KeloBinary<T>::Name) +
                                      " was expected");
            return KeloBinary<T>::Read(*this);
        } else {
            static_assert(KeloBinaryValue<T>,
                          "no binary form for this type: give it a KeloBinary specialisation");
        }
    }
    template <class T> T Document(std::string_view typeName) {
        if (in_.size() < 4 || in_.substr(0, 4) != "KELB") throw KeloBinaryError("not a binary save file");
        in_.remove_prefix(4);
        if (Byte() != 1) throw KeloBinaryError("a binary save file of an unknown format");
        if (Chars() != typeName) throw KeloBinaryError("the file does not hold a " + std::string(typeName));
        T value = Read<T>();
        if (!in_.empty()) throw KeloBinaryError("bytes after the value");
        return value;
    }

private:
    uint8_t Byte() {
        if (in_.empty()) throw KeloBinaryError("the file ends early");
        const uint8_t b = static_cast<uint8_t>(in_.front());
        in_.remove_prefix(1);
        return b;
    }
    void Expect(uint8_t tag, const char* what) {
        if (Byte() != tag) throw KeloBinaryError(std::string("the file does not hold ") + what + " here");
    }
    template <class U> U Fixed() {
        if (in_.size() < sizeof(U)) throw KeloBinaryError("the file ends early");
        U u = 0;
        for (size_t i = 0; i < sizeof(U); i++)
            u = static_cast<U>(u | static_cast<U>(static_cast<uint8_t>(in_[i])) << (8 * i));
        in_.remove_prefix(sizeof(U));
        return u;
    }
    std::string Chars() {
        const uint64_t n = Fixed<uint64_t>();
        if (n > in_.size()) throw KeloBinaryError("a text longer than the file");
        std::string s(in_.substr(0, static_cast<size_t>(n)));
        in_.remove_prefix(static_cast<size_t>(n));
        return s;
    }
    std::string_view in_;
};
