// Reference-counted strings one pointer wide, null for the empty string.
//
// The pointer addresses the first character; a small header in front of it holds the
// reference count and the length. Copying takes a reference, assignment releases the
// old one, and the buffer is freed with the last reference. Host and module share the
// same C run-time, so a buffer made on one side may be released on the other.
//
// This header is plain C++ (no Qt) so that the interface record compiles for any target.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

template <typename CharT> class RefString {
public:
    using value_type = CharT;
    using view_type = std::basic_string_view<CharT>;

    RefString() noexcept = default;
    RefString(const CharT* text) : RefString(text ? view_type(text) : view_type()) {}
    RefString(view_type text) { assign(text); }
    RefString(const RefString& other) noexcept : data_(other.data_) { retain(); }
    RefString(RefString&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
    ~RefString() { release(); }

    RefString& operator=(const RefString& other) noexcept {
        if (this != &other && data_ != other.data_) {
            CharT* const old = data_;
            data_ = other.data_;
            retain();
            release(old);
        }
        return *this;
    }
    RefString& operator=(RefString&& other) noexcept {
        if (this != &other) {
            release();
            data_ = other.data_;
            other.data_ = nullptr;
        }
        return *this;
    }

    int Length() const noexcept { return data_ ? header(data_)->length : 0; }
    bool IsEmpty() const noexcept { return data_ == nullptr; }
    // Never null: an empty string gives a pointer to a terminating zero.
    const CharT* c_str() const noexcept { return data_ ? data_ : emptyText(); }
    // The raw pointer: null for the empty string.
    const CharT* data() const noexcept { return data_; }
    view_type view() const noexcept { return view_type(c_str(), static_cast<std::size_t>(Length())); }
    // Number of references to the buffer; 0 for the empty string.
    int RefCount() const noexcept { return data_ ? header(data_)->refCount.load() : 0; }

    RefString& operator+=(const RefString& other) {
        if (other.IsEmpty())
            return *this;
        std::basic_string<CharT> joined(view());
        joined.append(other.view());
        *this = RefString(view_type(joined));
        return *this;
    }
    friend RefString operator+(const RefString& a, const RefString& b) {
        RefString result(a);
        result += b;
        return result;
    }
    friend bool operator==(const RefString& a, const RefString& b) noexcept { return a.view() == b.view(); }
    friend auto operator<=>(const RefString& a, const RefString& b) noexcept { return a.view() <=> b.view(); }

private:
    struct Header {
        std::atomic<std::int32_t> refCount;
        std::int32_t length;
    };
    static Header* header(CharT* data) noexcept { return reinterpret_cast<Header*>(data) - 1; }
    static const CharT* emptyText() noexcept {
        static const CharT zero{};
        return &zero;
    }
    void assign(view_type text);
    void retain() noexcept {
        if (data_)
            header(data_)->refCount.fetch_add(1);
    }
    void release() noexcept {
        release(data_);
        data_ = nullptr;
    }
    static void release(CharT* data) noexcept;

    CharT* data_ = nullptr;
};

extern template class RefString<char16_t>;
extern template class RefString<char>;
