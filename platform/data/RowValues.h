// The values of a result set's rows, row after row, kept in blocks of rows: the values of a row
// lie side by side, a long list grows without moving what it already holds, and freeing it
// frees a block at a time rather than a row at a time.
#pragma once

#include <QVariant>

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

class RowValues {
public:
    explicit RowValues(std::size_t width = 0) : width_(width) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t width() const { return width_; }

    std::span<const QVariant> operator[](std::size_t row) const {
        return {blocks_[row / kBlockRows].get() + (row % kBlockRows) * width_, width_};
    }
    std::span<QVariant> operator[](std::size_t row) {
        return {blocks_[row / kBlockRows].get() + (row % kBlockRows) * width_, width_};
    }

    // A new last row, its values null.
    std::span<QVariant> append() {
        if (size_ % kBlockRows == 0 && size_ / kBlockRows == blocks_.size())
            blocks_.push_back(std::make_unique<QVariant[]>(kBlockRows * width_));
        return (*this)[size_++];
    }

    // Row after row, for range-for.
    class const_iterator {
    public:
        const_iterator(const RowValues& values, std::size_t row) : values_(&values), row_(row) {}
        std::span<const QVariant> operator*() const { return (*values_)[row_]; }
        const_iterator& operator++() {
            ++row_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return row_ == other.row_; }

    private:
        const RowValues* values_;
        std::size_t row_;
    };
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size_}; }

private:
    static constexpr std::size_t kBlockRows = 1024;
    std::size_t width_;
    std::size_t size_ = 0;
    std::vector<std::unique_ptr<QVariant[]>> blocks_;
};
