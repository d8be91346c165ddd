// Values that repeat down a column (names, flags, prices) converted once and shared. A QString
// held in a QVariant copies by reference count; converting the same text again costs a UTF-16
// conversion and an allocation.
#pragma once

#include <QVariant>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// Hashes text held or viewed alike, so a view looks up a held key without a copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>()(text);
    }
};

// Key is held; a lookup may pass anything Hash and Key compare with (text keys: a view).
template <typename Key, typename Hash = std::hash<Key>> class RepeatedValues {
public:
    RepeatedValues() = default;
    // A move keeps the table's entries where they are; a copy would leave last_ in the original.
    RepeatedValues(RepeatedValues&&) noexcept = default;
    RepeatedValues& operator=(RepeatedValues&&) noexcept = default;
    RepeatedValues(const RepeatedValues&) = delete;
    RepeatedValues& operator=(const RepeatedValues&) = delete;

    // Sets out to the value for key, converted by convert() only when not met lately. Written
    // into its place: a returned value would cost one more copy and destruction for each value.
    template <typename Lookup, typename Convert>
    void value(const Lookup& key, Convert&& convert, QVariant& out) {
        if (!enabled_) {
            out = convert();
            return;
        }
        ++looked_;
        if (last_ && key == last_->first) {
            ++found_;
            out = last_->second;
            return;
        }
        if (const auto found = seen_.find(key); found != seen_.end()) {
            ++found_;
            last_ = &*found;
            out = found->second;
            return;
        }
        if (looked_ == kTrial && found_ * 8 < looked_) {
            // Mostly distinct values (ticket numbers): remembering them only costs.
            enabled_ = false;
            last_ = nullptr;
            seen_.clear();
            out = convert();
            return;
        }
        if (seen_.size() >= kCapacity) {
            last_ = nullptr;
            seen_.clear();
        }
        last_ = &*seen_.emplace(Key(key), convert()).first;
        out = last_->second;
    }

private:
    static constexpr std::size_t kTrial = 1024;
    static constexpr std::size_t kCapacity = 4096;
    std::unordered_map<Key, QVariant, Hash, std::equal_to<>> seen_;
    std::size_t looked_ = 0;
    std::size_t found_ = 0;
    bool enabled_ = true;
    // Sorted lists hold runs of one value: the last one met is checked before the table.
    const std::pair<const Key, QVariant>* last_ = nullptr;
};
