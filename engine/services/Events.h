#pragma once
// The events file: what the phone-service stand-ins were asked, one JSON object a line, each with
// the frame number ("frame"), the scaled game time in seconds to the microsecond ("time"), the service
// ("service") and the call ("call"), then the call's own values. Off until the player opens a file.
#include <compare>
#include <cstddef>
#include <iterator>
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
// Closes the file; false when a line since the open was not written or the close failed (what
// the C library buffered is written at the close), so a caller can tell a whole file from a cut one.
bool Close();
bool IsOpen();
// Writes one line when a file is open. `fields` is an object whose members follow the common ones.
// A stand-in tests IsOpen() before it builds `fields`, so that no JSON is made without a file.
void Write(std::string_view service, std::string_view call, const nlohmann::json& fields);
void Write(std::string_view service, std::string_view call);

// The last records of a stand-in, oldest first: a ring of fixed room, so a long run keeps its memory
// flat. Reads like a vector of the records (size, [i], front, back, range-for).
template <class Call> class Ring {
public:
    explicit Ring(size_t capacity) : capacity_(capacity ? capacity : 1) {}
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    size_t capacity() const { return capacity_; }
    const Call& operator[](size_t i) const { return items_[(head_ + i) % items_.size()]; }
    const Call& front() const { return (*this)[0]; }
    const Call& back() const { return (*this)[size() - 1]; }

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Call;
        using difference_type = std::ptrdiff_t;
        using pointer = const Call*;
        using reference = const Call&;
        const_iterator() = default;
        const_iterator(const Ring* r, size_t i) : ring_(r), i_(i) {}
        reference operator*() const { return (*ring_)[i_]; }
        pointer operator->() const { return &(*ring_)[i_]; }
        reference operator[](difference_type n) const { return (*ring_)[i_ + static_cast<size_t>(n)]; }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) { return {ring_, i_++}; }
        const_iterator& operator--() { return --i_, *this; }
        const_iterator operator--(int) { return {ring_, i_--}; }
        const_iterator& operator+=(difference_type n) { return i_ += static_cast<size_t>(n), *this; }
        const_iterator& operator-=(difference_type n) { return i_ -= static_cast<size_t>(n), *this; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

    private:
        const Ring* ring_ = nullptr;
        size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // The slot of the next record: a new one until the ring is full, then the oldest, reused as it
    // is (its texts keep their room, so a steady run records without heap calls).
    Call& Next() {
        if (items_.size() < capacity_) {
            if (items_.capacity() < capacity_) items_.reserve(capacity_);
            return items_.emplace_back();
        }
        Call& slot = items_[head_];
        head_ = (head_ + 1) % capacity_;
        return slot;
    }
    void Clear() {
        items_.clear();
        head_ = 0;
    }

private:
    std::vector<Call> items_;
    size_t head_ = 0; // the oldest record once the ring is full
    size_t capacity_;
};

// How many records each stand-in keeps (the last ones; the events file has them all).
inline constexpr size_t kRecordCapacity = 4096;

// What a stand-in was asked, in order: each call is stamped with when it came (the fields of
// CallTime the call has) as it is recorded. Tests assert on these.
template <class Call> class Recorder {
public:
    Recorder() : calls_(kRecordCapacity) {}
    explicit Recorder(size_t capacity) : calls_(capacity) {}
    Call& Record(Call call) { return Stamp(calls_.Next() = std::move(call)); }
    // The next slot, stamped, for a caller that fills it in place (every field, the slot is reused).
    Call& RecordInPlace() { return Stamp(calls_.Next()); }
    const Ring<Call>& calls() const { return calls_; }
    void Clear() { calls_.Clear(); }

private:
    static Call& Stamp(Call& call) {
        const CallTime now = Now();
        call.frame = now.frame;
        if constexpr (requires { call.time; }) call.time = now.time;
        if constexpr (requires { call.realtime; }) call.realtime = now.realtime;
        return call;
    }
    Ring<Call> calls_;
};
} // namespace Events

} // namespace engine
