/*
 * Turns typed values into entries of the Prefs store, and builds and checks the XML documents used
 * for other values. Each typed row appends its type word to the caller's key, so an int and a
 * string saved under the same logical key live in separate entries. The words are thus part of
 * what is stored: changing one leaves existing entries out of reach. Small types take one entry,
 * while 64-bit values are split over eight byte entries, with double and unsigned long passing
 * through the long row. Nothing is cached here, so each read goes back to the store.
 */
#include "Scripts/General/Save/Runtime/KeloSave.h"

#include <bit>
#include <cstring>
#include <sstream>

namespace {

using engine::Prefs;

// The type words that end a device key.
constexpr std::string_view kInt = "int";
constexpr std::string_view kFloat = "float";
constexpr std::string_view kString = "string";
constexpr std::string_view kBool = "bool";
constexpr std::string_view kDouble = "double";
constexpr std::string_view kLong = "long";
constexpr std::string_view kByte = "byte";
constexpr std::string_view kShort = "short";
constexpr std::string_view kChar = "char";
constexpr std::string_view kDateTime = "DateTime";
constexpr std::string_view kUnsignedInt = "uint";
constexpr std::string_view kUnsignedLong = "ulong";
constexpr std::string_view kUnsignedShort = "ushort";

// A device key (key + type word) built on the stack: the rows are read inside frames of play (the
// vibration setting on every leaf), where building a std::string for each lookup is a heap call.
class KeyOf {
public:
    // The view refers to storage inside the object, so it is usable only while the object lives. A
    // temporary in a call argument lasts until the whole call expression ends.
    KeyOf(std::string_view key, std::string_view word) {
        // No terminator is written, so a total of exactly 96 bytes still fits and readers must go
        // by the view's length.
        if (key.size() + word.size() <= sizeof(buffer_)) {
            std::memcpy(buffer_, key.data(), key.size());
            std::memcpy(buffer_ + key.size(), word.data(), word.size());
            view_ = std::string_view(buffer_, key.size() + word.size());
        } else {
            long_.reserve(key.size() + word.size());
            long_ += key;
            long_ += word;
            view_ = long_;
        }
    }
    // A copied view_ would still point into the source object's buffer, so copying is ruled out.
    KeyOf(const KeyOf&) = delete;
    KeyOf& operator=(const KeyOf&) = delete;
    operator std::string_view() const { return view_; }

private:
    char buffer_[96];
    std::string long_;
    std::string_view view_;
};

// The root element of every document; its `type` attribute names the stored type.
constexpr const char* kRootElement = "Value";

// One UTF-16 code unit as UTF-8. A lone surrogate half gets its 3-byte form so it survives.
std::string EncodeUnit(char16_t c) {
    std::string out;
    const unsigned u = c;
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        // Three bytes are the most one unit can need, as it ends at 0xFFFF. For 0x20AC they are E2
        // 82 AC.
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

// The first UTF-16 code unit of a UTF-8 text (the high half for characters beyond 16 bits);
// a broken sequence reads as the replacement character.
char16_t FirstUnit(std::string_view s) {
    // Going through unsigned char keeps bytes from 0x80 up positive where char is signed; the
    // range tests below rely on that.
    auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(s[i])); };
    // The length test comes first, so a sequence cut off at the end of the text is refused without
    // reading past it.
    auto cont = [&](size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    // Needs a non-empty text; GetChar rejects an empty one before calling.
    const unsigned b0 = byte(0);
    if (b0 < 0x80) return static_cast<char16_t>(b0);
    // Lead bytes start at 0xC2 because C0 and C1 could only spell values below 0x80, which have a
    // one-byte form.
    if (b0 >= 0xC2 && b0 < 0xE0 && cont(1)) return static_cast<char16_t>((b0 & 0x1F) << 6 | (byte(1) & 0x3F));
    if (b0 >= 0xE0 && b0 < 0xF0 && cont(1) && cont(2)) {
        const unsigned u = (b0 & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        // Refuses overlong forms but lets 0xD800 to 0xDFFF through, since EncodeUnit writes a lone
        // surrogate half this way and it has to read back unchanged.
        if (u >= 0x800) return static_cast<char16_t>(u);
    }
    if (b0 >= 0xF0 && b0 < 0xF5 && cont(1) && cont(2) && cont(3)) {
        const unsigned cp =
            (b0 & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
        // Only the high half fits the result, and the low one is dropped. For U+1F600, 0xF600 >>
        // 10 is 0x3D, giving 0xD83D.
        if (cp >= 0x10000 && cp <= 0x10FFFF) return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    }
    return u'\uFFFD';
}

} // namespace

// Builds the same text as KeyOf but as an owned string, for keys that get a further suffix or are
// quoted in an error message.
std::string KeloSave::Key(std::string_view key, std::string_view word) {
    std::string out;
    out.reserve(key.size() + word.size());
    out += key;
    out += word;
    return out;
}

// Only logs; control returns to the caller normally and no entry is touched.
void KeloSave::SaveMissing() {
    engine::Log::Error(std::string(kSaveErrorText) + "The value to save is missing.");
}

// ---- Rows 1 to 4 -------------------------------------------------------------------------------

void KeloSave::SetInt(std::string_view key, int32_t value) {
    Prefs::SetInt(KeyOf(key, kInt), value);
}
int32_t KeloSave::GetInt(std::string_view key) {
    return Prefs::GetInt(KeyOf(key, kInt));
}
bool KeloSave::ExistsInt(std::string_view key) {
    return Prefs::HasKey(KeyOf(key, kInt));
}
void KeloSave::DeleteInt(std::string_view key) {
    Prefs::DeleteKey(KeyOf(key, kInt));
}

void KeloSave::SetFloat(std::string_view key, float value) {
    Prefs::SetFloat(KeyOf(key, kFloat), value);
}
float KeloSave::GetFloat(std::string_view key) {
    return Prefs::GetFloat(KeyOf(key, kFloat));
}
bool KeloSave::ExistsFloat(std::string_view key) {
    return Prefs::HasKey(KeyOf(key, kFloat));
}
void KeloSave::DeleteFloat(std::string_view key) {
    Prefs::DeleteKey(KeyOf(key, kFloat));
}

void KeloSave::SetString(std::string_view key, std::string_view value) {
    Prefs::SetString(KeyOf(key, kString), value);
}
std::string KeloSave::GetString(std::string_view key) {
    return Prefs::GetString(KeyOf(key, kString));
}
bool KeloSave::ExistsString(std::string_view key) {
    return Prefs::HasKey(KeyOf(key, kString));
}
void KeloSave::DeleteString(std::string_view key) {
    Prefs::DeleteKey(KeyOf(key, kString));
}

void KeloSave::SetBool(std::string_view key, bool value) {
    Prefs::SetString(KeyOf(key, kBool), value ? "1" : "0");
}
bool KeloSave::GetBool(std::string_view key) {
    // Exactly "1" is true. Any other text, "true" included, reads as false without an error.
    return Prefs::GetString(KeyOf(key, kBool)) == "1";
}
bool KeloSave::ExistsBool(std::string_view key) {
    return Prefs::HasKey(KeyOf(key, kBool));
}
void KeloSave::DeleteBool(std::string_view key) {
    Prefs::DeleteKey(KeyOf(key, kBool));
}

// ---- 64-bit rows: eight byte entries, little-endian --------------------------------------------

void KeloSave::SetLong(std::string_view key, int64_t value) {
    // Unsigned bits make the shifts plain bit moves, whatever the sign of the value.
    const uint64_t bits = static_cast<uint64_t>(value);
    // Key "Coins" gives the entries "Coinslong0byte" to "Coinslong7byte". The value 300 (0x012C)
    // puts "44" in entry 0, "1" in entry 1 and "0" in the rest.
    for (int i = 0; i < 8; ++i)
        SetByte(Key(key, kLong) + std::to_string(i), static_cast<uint8_t>(bits >> (8 * i)));
}

// A byte entry that does not parse makes GetByte throw, so a partly assembled number is never
// returned.
int64_t KeloSave::GetLong(std::string_view key) {
    uint64_t bits = 0;
    // Each byte is widened before the shift: a uint8_t would be promoted to int, which is too
    // narrow for shifts of 32 and more.
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(GetByte(Key(key, kLong) + std::to_string(i))) << (8 * i);
    return static_cast<int64_t>(bits);
}

bool KeloSave::ExistsLong(std::string_view key) {
    // All eight entries must be present; an incomplete set counts as no value.
    for (int i = 0; i < 8; ++i)
        if (!ExistsByte(Key(key, kLong) + std::to_string(i))) return false;
    return true;
}

void KeloSave::DeleteLong(std::string_view key) {
    for (int i = 0; i < 8; ++i)
        DeleteByte(Key(key, kLong) + std::to_string(i));
}

void KeloSave::SetDouble(std::string_view key, double value) {
    // Both words end up in the key: "x" is stored from "xdoublelong0byte" on. The bit pattern is
    // kept rather than a decimal text, so nothing is rounded: 1.0 gives "240" in entry 6, "63" in
    // entry 7 and "0" elsewhere.
    SetLong(Key(key, kDouble), std::bit_cast<int64_t>(value));
}
double KeloSave::GetDouble(std::string_view key) {
    return std::bit_cast<double>(GetLong(Key(key, kDouble)));
}
bool KeloSave::ExistsDouble(std::string_view key) {
    return ExistsLong(Key(key, kDouble));
}
void KeloSave::DeleteDouble(std::string_view key) {
    DeleteLong(Key(key, kDouble));
}

void KeloSave::SetUnsignedLong(std::string_view key, uint64_t value) {
    // The cast changes the type and not the bits, so the largest value travels as -1 and
    // GetUnsignedLong turns it back.
    SetLong(Key(key, kUnsignedLong), static_cast<int64_t>(value));
}
uint64_t KeloSave::GetUnsignedLong(std::string_view key) {
    return static_cast<uint64_t>(GetLong(Key(key, kUnsignedLong)));
}
bool KeloSave::ExistsUnsignedLong(std::string_view key) {
    return ExistsLong(Key(key, kUnsignedLong));
}
void KeloSave::DeleteUnsignedLong(std::string_view key) {
    DeleteLong(Key(key, kUnsignedLong));
}

// ---- Byte, character, date: texts that must parse ----------------------------------------------

void KeloSave::SetByte(std::string_view key, uint8_t value) {
    // to_string promotes the byte to int, so 65 is stored as the digits "65" and not as the letter
    // A.
    Prefs::SetString(KeyOf(key, kByte), std::to_string(value));
}

uint8_t KeloSave::GetByte(std::string_view key) {
    const std::string k = Key(key, kByte);
    const std::string text = Prefs::GetString(k);
    const auto v = engine::Culture::ParseInt(text);
    // The range is tested before narrowing; otherwise "300" would quietly become 44.
    if (!v || *v < 0 || *v > 255)
        throw FormatError("The text \"" + text + "\" under \"" + k + "\" is not a byte (0 to 255).");
    return static_cast<uint8_t>(*v);
}

bool KeloSave::ExistsByte(std::string_view key) {
    return Prefs::HasKey(KeyOf(key, kByte));
}
void KeloSave::DeleteByte(std::string_view key) {
    Prefs::DeleteKey(KeyOf(key, kByte));
}

void KeloSave::SetChar(std::string_view key, char16_t value) {
    Prefs::SetString(KeyOf(key, kChar), EncodeUnit(value));
}

char16_t KeloSave::GetChar(std::string_view key) {
    const std::string k = Key(key, kChar);
    const std::string text = Prefs::GetString(k);
    // FirstUnit reads the first byte unconditionally, so an empty text has to stop here.
    if (text.empty()) throw FormatError("The text under \"" + k + "\" is empty, not a character.");
    // Anything after the first character is ignored: "AB" reads as A.
    return FirstUnit(text);
}

bool KeloSave::ExistsChar(std::string_view key) {
    return Prefs::HasKey(KeyOf(key, kChar));
}
void KeloSave::DeleteChar(std::string_view key) {
    Prefs::DeleteKey(KeyOf(key, kChar));
}

void KeloSave::SetDateTime(std::string_view key, const engine::DateTime& value) {
    Prefs::SetString(KeyOf(key, kDateTime), engine::Culture::FormatDateTime(value));
}

engine::DateTime KeloSave::GetDateTime(std::string_view key) {
    const std::string k = Key(key, kDateTime);
    const std::string text = Prefs::GetString(k);
    const auto t = engine::Culture::ParseDateTime(text);
    // The parse is given no culture, so the message names the current one to help explain a text
    // that does not fit it.
    if (!t)
        throw FormatError("The text \"" + text + "\" under \"" + k +
                          "\" is not a date and time in the culture " +
                          std::string(engine::Culture::Current().name) + ".");
    return *t;
}

bool KeloSave::ExistsDateTime(std::string_view key) {
    return Prefs::HasKey(KeyOf(key, kDateTime));
}
void KeloSave::DeleteDateTime(std::string_view key) {
    Prefs::DeleteKey(KeyOf(key, kDateTime));
}

// ---- Narrow and unsigned integers in integer entries -------------------------------------------

void KeloSave::SetShort(std::string_view key, int16_t value) {
    Prefs::SetInt(KeyOf(key, kShort), value);
}
int16_t KeloSave::GetShort(std::string_view key) {
    // Unlike GetByte, this narrows without a range check: an entry of 40000 would read as -25536.
    return static_cast<int16_t>(Prefs::GetInt(KeyOf(key, kShort)));
}
bool KeloSave::ExistsShort(std::string_view key) {
    return Prefs::HasKey(KeyOf(key, kShort));
}
void KeloSave::DeleteShort(std::string_view key) {
    Prefs::DeleteKey(KeyOf(key, kShort));
}

void KeloSave::SetUnsignedInt(std::string_view key, uint32_t value) {
    // Values above the int32_t maximum are stored as negative numbers with the same bits:
    // 4000000000 is kept as -294967296, and the getter's cast restores it.
    Prefs::SetInt(KeyOf(key, kUnsignedInt), static_cast<int32_t>(value));
}
uint32_t KeloSave::GetUnsignedInt(std::string_view key) {
    return static_cast<uint32_t>(Prefs::GetInt(KeyOf(key, kUnsignedInt)));
}
bool KeloSave::ExistsUnsignedInt(std::string_view key) {
    return Prefs::HasKey(KeyOf(key, kUnsignedInt));
}
void KeloSave::DeleteUnsignedInt(std::string_view key) {
    Prefs::DeleteKey(KeyOf(key, kUnsignedInt));
}

void KeloSave::SetUnsignedShort(std::string_view key, uint16_t value) {
    Prefs::SetInt(KeyOf(key, kUnsignedShort), value);
}
uint16_t KeloSave::GetUnsignedShort(std::string_view key) {
    return static_cast<uint16_t>(Prefs::GetInt(KeyOf(key, kUnsignedShort)));
}
bool KeloSave::ExistsUnsignedShort(std::string_view key) {
    return Prefs::HasKey(KeyOf(key, kUnsignedShort));
}
void KeloSave::DeleteUnsignedShort(std::string_view key) {
    Prefs::DeleteKey(KeyOf(key, kUnsignedShort));
}

// ---- XML documents -----------------------------------------------------------------------------

std::string KeloSave::ToXml(std::string_view typeName, const std::function<void(pugi::xml_node)>& fill) {
    // The document is local, so the node handed to fill is valid only during that call. An
    // exception from fill passes to the caller and no text is returned.
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child(kRootElement);
    // The temporary string supplies the terminator a string_view may lack; pugixml copies the
    // value, so it need not live longer.
    root.append_attribute("type") = std::string(typeName).c_str();
    fill(root);
    // UTF-8 without a byte-order mark; raw, so that no indentation enters text values.
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

// The returned node is a handle into doc, so the caller must keep doc alive while using it. The
// text itself may go, as load_buffer works on its own copy.
pugi::xml_node KeloSave::ParseXml(pugi::xml_document& doc, const std::string& text, std::string_view typeName,
                                  pugi::xml_encoding encoding) {
    // No end-of-line folding, so a "\r" written in a text comes back; a blank-only text is kept.
    const unsigned flags = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), flags, encoding);
    if (!result)
        throw KeloXmlError(std::string("The XML document is not well-formed: ") + result.description() +
                           " at offset " + std::to_string(result.offset) + ".");
    const pugi::xml_node root = doc.document_element();
    // A missing root or attribute yields an empty string in pugixml, not null, so an absent root
    // fails this comparison without a separate check. Both names must match exactly, case
    // included; typeName has to be the one given to ToXml.
    if (std::string_view(root.name()) != kRootElement ||
        std::string_view(root.attribute("type").value()) != typeName)
        throw KeloXmlError("The XML document does not hold a value of type " + std::string(typeName) + ".");
    return root;
}
