// Values that repeat down a column (names, flags, prices, sale times) converted once and shared.
// A QString or QDateTime held in a QVariant copies by reference count; converting the same text
// again costs a UTF-16 conversion and an allocation, and a local date-time a time zone lookup.
#pragma once

#include <QVariant>

#include <cstddef>
#include <unordered_map>

template <typename Key, typename Hash = std::hash<Key>> class RepeatedValues {
public:
    // The value for key, converted by convert() only when not met lately. Keys that are views
    // must stay valid as long as this object is used.
    template <typename Convert> QVariant value(const Key& key, Convert&& convert) {
        if (!enabled_)
            return convert();
        ++looked_;
        if (haveLast_ && key == lastKey_) {
            ++found_;
            return last_;
        }
        if (const auto found = seen_.find(key); found != seen_.end()) {
            ++found_;
            remember(found->first, found->second);
            return found->second;
        }
        if (looked_ == kTrial && found_ * 8 < looked_) {
            // Mostly distinct values (ticket numbers): remembering them only costs.
            enabled_ = false;
            seen_.clear();
            return convert();
        }
        if (seen_.size() >= kCapacity)
            seen_.clear();
        const auto added = seen_.emplace(key, convert()).first;
        remember(added->first, added->second);
        return added->second;
    }

private:
    // Sorted lists hold runs of one value: the last one is checked before the table.
    void remember(const Key& key, const QVariant& value) {
        lastKey_ = key;
        last_ = value;
        haveLast_ = true;
    }

    static constexpr std::size_t kTrial = 1024;
    static constexpr std::size_t kCapacity = 4096;
    std::unordered_map<Key, QVariant, Hash> seen_;
    std::size_t looked_ = 0;
    std::size_t found_ = 0;
    bool enabled_ = true;
    bool haveLast_ = false;
    Key lastKey_{};
    QVariant last_;
};
