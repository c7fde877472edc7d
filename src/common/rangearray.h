#pragma once
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace melvo {

[[noreturn]] inline void RangeIndexError(long i, long lo, long hi) {
    throw std::out_of_range("index " + std::to_string(i) + " outside " + std::to_string(lo) + ".." +
                            std::to_string(hi));
}

/// A fixed table indexed Lo..Hi inclusive, bounds-checked, so that code reads like the
/// algorithms it implements (sourceList[1..10], ryuseiList[0..10]).
template <class T, int Lo, int Hi>
class RangeArray {
    static_assert(Hi >= Lo);

  public:
    static constexpr int low = Lo;
    static constexpr int high = Hi;
    static constexpr int size = Hi - Lo + 1;

    T& operator[](int i) {
        if (i < Lo || i > Hi) RangeIndexError(i, Lo, Hi);
        return data_[static_cast<std::size_t>(i - Lo)];
    }
    const T& operator[](int i) const {
        if (i < Lo || i > Hi) RangeIndexError(i, Lo, Hi);
        return data_[static_cast<std::size_t>(i - Lo)];
    }
    void fill(const T& v) { data_.fill(v); }
    T* begin() { return data_.data(); }
    T* end() { return data_.data() + size; }
    const T* begin() const { return data_.data(); }
    const T* end() const { return data_.data() + size; }

  private:
    std::array<T, static_cast<std::size_t>(size)> data_{};
};

/// A table indexed Lo..high(), bounds-checked like RangeArray, whose upper end grows to hold
/// what a file gives (a network's stations, its combinations). It starts with Room entries,
/// the room the fixed tables have always had, so that an input that fits them sees the same
/// table as before: entries beyond the counts in use keep their older contents. Entries
/// added by growth are value-initialised. Not a std::vector underneath, so that a table of
/// bool hands out plain references.
template <class T, int Lo, int Room = 0>
class GrowArray {
  public:
    static constexpr int low = Lo;
    static constexpr int room = Room;

    /// Entries Lo .. Lo + Room - 1, value-initialised.
    GrowArray() { EnsureHigh(Lo + Room - 1); }
    /// A table of entries Lo..high, value-initialised.
    explicit GrowArray(int high) { EnsureHigh(high); }
    GrowArray(const GrowArray& o) { *this = o; }
    GrowArray& operator=(const GrowArray& o) {
        if (this == &o) return *this;
        std::unique_ptr<T[]> copy(o.size_ > 0 ? new T[o.size_]() : nullptr);
        std::copy(o.begin(), o.end(), copy.get());
        data_ = std::move(copy);
        size_ = capacity_ = o.size_;
        return *this;
    }
    GrowArray(GrowArray&& o) noexcept
        : data_(std::move(o.data_)), size_(o.size_), capacity_(o.capacity_) {
        o.size_ = o.capacity_ = 0;
    }
    GrowArray& operator=(GrowArray&& o) noexcept {
        data_ = std::move(o.data_);
        size_ = o.size_;
        capacity_ = o.capacity_;
        o.size_ = o.capacity_ = 0;
        return *this;
    }

    /// Highest index held; Lo - 1 for an empty table.
    int high() const { return Lo + static_cast<int>(size_) - 1; }
    /// Number of entries held.
    int size() const { return static_cast<int>(size_); }

    T& operator[](int i) {
        if (i < Lo || i > high()) RangeIndexError(i, Lo, high());
        return data_[static_cast<std::size_t>(i - Lo)];
    }
    const T& operator[](int i) const {
        if (i < Lo || i > high()) RangeIndexError(i, Lo, high());
        return data_[static_cast<std::size_t>(i - Lo)];
    }

    /// Grows the table to hold index h (never shrinks; held entries keep their values).
    /// Room is made in doubling steps, so that growing one entry at a time stays linear.
    void EnsureHigh(int h) {
        if (h <= high()) return;
        const std::size_t n = static_cast<std::size_t>(h - Lo + 1);
        if (n > capacity_) {
            // Entries between the size and the capacity stay value-initialised until used.
            const std::size_t cap = std::max(n, 2 * capacity_);
            std::unique_ptr<T[]> grown(new T[cap]());
            std::move(begin(), end(), grown.get());
            data_ = std::move(grown);
            capacity_ = cap;
        }
        size_ = n;
    }
    void fill(const T& v) { std::fill(begin(), end(), v); }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + size_; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + size_; }

  private:
    std::unique_ptr<T[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

/// Tables of at least this many bytes take fresh pages from the system.
inline constexpr std::size_t kFreshPagesBytes = std::size_t{1} << 20;

/// Zeroed memory for a table of bytes. A large one gets fresh pages of the system, which cost
/// nothing until written and go back on release, also after a table of its size was released
/// (calloc would then clear memory of the heap byte by byte); a small one comes from calloc.
inline void* AllocateZeroed(std::size_t bytes) {
    void* p = nullptr;
    if (bytes >= kFreshPagesBytes) {
        p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) p = nullptr;
    } else {
        p = std::calloc(bytes, 1);
    }
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

/// Releases what AllocateZeroed(bytes) gave.
inline void ReleaseZeroed(void* p, std::size_t bytes) {
    if (p == nullptr) return;
    if (bytes >= kFreshPagesBytes)
        ::munmap(p, bytes);
    else
        std::free(p);
}

/// A heap-allocated two-dimensional table [R0..R1][C0..C1], allocated once. It starts
/// zeroed, as RangeTable3 does (AllocateZeroed).
template <class T, int R0, int R1, int C0, int C1>
class RangeTable2 {
  public:
    static constexpr int rows = R1 - R0 + 1;
    static constexpr int cols = C1 - C0 + 1;
    static constexpr std::size_t size = static_cast<std::size_t>(rows) * cols;
    static_assert(std::is_arithmetic_v<T>, "zero bytes must read as a zero value");

    RangeTable2() : data_(Allocate()) {}
    RangeTable2(const RangeTable2& o) : data_(Allocate()) {
        std::memcpy(data_.get(), o.data_.get(), size * sizeof(T));
    }
    RangeTable2& operator=(const RangeTable2& o) {
        if (this != &o) std::memcpy(data_.get(), o.data_.get(), size * sizeof(T));
        return *this;
    }

    T& operator()(int r, int c) { return data_[index(r, c)]; }
    const T& operator()(int r, int c) const { return data_[index(r, c)]; }
    void fill(const T& v) { std::fill(data_.get(), data_.get() + size, v); }

  private:
    static std::size_t index(int r, int c) {
        if (r < R0 || r > R1) RangeIndexError(r, R0, R1);
        if (c < C0 || c > C1) RangeIndexError(c, C0, C1);
        return static_cast<std::size_t>(r - R0) * cols + static_cast<std::size_t>(c - C0);
    }
    struct Free {
        void operator()(T* p) const { ReleaseZeroed(p, size * sizeof(T)); }
    };
    static std::unique_ptr<T[], Free> Allocate() {
        return std::unique_ptr<T[], Free>(static_cast<T*>(AllocateZeroed(size * sizeof(T))));
    }
    std::unique_ptr<T[], Free> data_;
};

/// A heap-allocated three-dimensional table [L0..L1][R0..R1][C0..C1], allocated once.
template <class T, int L0, int L1, int R0, int R1, int C0, int C1>
class RangeTable3 {
  public:
    static constexpr int layers = L1 - L0 + 1;
    static constexpr int rows = R1 - R0 + 1;
    static constexpr int cols = C1 - C0 + 1;
    static constexpr std::size_t size = static_cast<std::size_t>(layers) * rows * cols;
    static_assert(std::is_arithmetic_v<T>, "zero bytes must read as a zero value");

    // The table starts zeroed. A large one is made of fresh pages that the kernel hands out
    // zeroed (AllocateZeroed), so it costs nothing until written: the scan store is 10 MB, of
    // which a run usually touches a few layers, and each table of a batch makes its own.
    RangeTable3() : data_(Allocate()) {}
    RangeTable3(const RangeTable3& o) : data_(Allocate()) {
        std::memcpy(data_.get(), o.data_.get(), size * sizeof(T));
    }
    RangeTable3& operator=(const RangeTable3& o) {
        if (this != &o) std::memcpy(data_.get(), o.data_.get(), size * sizeof(T));
        return *this;
    }

    T& operator()(int l, int r, int c) { return data_[index(l, r, c)]; }
    const T& operator()(int l, int r, int c) const { return data_[index(l, r, c)]; }
    void fill(const T& v) { std::fill(data_.get(), data_.get() + size, v); }

  private:
    static std::size_t index(int l, int r, int c) {
        if (l < L0 || l > L1) RangeIndexError(l, L0, L1);
        if (r < R0 || r > R1) RangeIndexError(r, R0, R1);
        if (c < C0 || c > C1) RangeIndexError(c, C0, C1);
        return (static_cast<std::size_t>(l - L0) * rows + static_cast<std::size_t>(r - R0)) * cols +
               static_cast<std::size_t>(c - C0);
    }
    struct Free {
        void operator()(T* p) const { ReleaseZeroed(p, size * sizeof(T)); }
    };
    static std::unique_ptr<T[], Free> Allocate() {
        return std::unique_ptr<T[], Free>(static_cast<T*>(AllocateZeroed(size * sizeof(T))));
    }
    std::unique_ptr<T[], Free> data_;
};

}  // namespace melvo
