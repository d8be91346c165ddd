#include "RefString.h"

#include <cstdlib>
#include <cstring>
#include <new>

template <typename CharT> void RefString<CharT>::assign(view_type text) {
    if (text.empty()) {
        data_ = nullptr;
        return;
    }
    const std::size_t bytes = sizeof(Header) + (text.size() + 1) * sizeof(CharT);
    void* const block = std::malloc(bytes);
    if (!block)
        throw std::bad_alloc();
    auto* const head = new (block) Header{{1}, static_cast<std::int32_t>(text.size())};
    auto* const chars = reinterpret_cast<CharT*>(head + 1);
    std::memcpy(chars, text.data(), text.size() * sizeof(CharT));
    chars[text.size()] = CharT{};
    data_ = chars;
}

template <typename CharT> void RefString<CharT>::release(CharT* data) noexcept {
    if (!data)
        return;
    Header* const head = header(data);
    if (head->refCount.fetch_sub(1) == 1) {
        head->~Header();
        std::free(head);
    }
}

template class RefString<char16_t>;
template class RefString<char>;
