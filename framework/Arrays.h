// Growable arrays of the framework model: plain values, class-typed values and owned objects.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace Daskel {

namespace ArrayFlags {
// Flag bit 0: the array owns its block and frees it on destruction.
inline constexpr uint32_t OWNS_MEMORY = 1;
// Flags of a default-constructed array.
inline constexpr uint32_t DEFAULT = 3;
}  // namespace ArrayFlags

// Array of trivially copyable values in a block from the C allocator.
template <typename T>
class ArrayPrimitiveType {
    static_assert(std::is_trivially_copyable_v<T>, "ArrayPrimitiveType holds plain values only");

public:
    // Empty array that owns what it allocates (flags 3).
    ArrayPrimitiveType() : mFlags(ArrayFlags::DEFAULT) {}
    // Empty array with the given flags; with flags 0 it frees nothing it was not told to own.
    explicit ArrayPrimitiveType(uint32_t flags) : mFlags(flags) {}
    ~ArrayPrimitiveType() { releaseMemory(); }

    // Arrays are copied only through cloneArray by their owners.
    ArrayPrimitiveType(const ArrayPrimitiveType&) = delete;
    ArrayPrimitiveType& operator=(const ArrayPrimitiveType&) = delete;

    // A fresh block for n elements (none when n is 0); count 0; flag ORed into the flags.
    void allocMemory(uint64_t n, uint32_t flag) {
        // An owned block would otherwise be lost; a block the array does not own stays with its owner.
        if (mData != nullptr && (mFlags & ArrayFlags::OWNS_MEMORY) != 0) {
            std::free(mData);
        }
        mData = nullptr;
        if (n != 0) {
            mData = static_cast<T*>(std::malloc(byteSize(n)));
            if (mData == nullptr) {
                throw std::bad_alloc();
            }
        }
        mCapacity = n;
        mCount = 0;
        mFlags |= flag;
    }

    // Grows to at least n elements: the larger of n and capacity * 3 / 2 + 1.
    void reserve(uint64_t n) {
        if (mCapacity >= n) {
            return;
        }
        uint64_t newCapacity = mCapacity * 3 / 2 + 1;
        if (newCapacity < n) {
            newCapacity = n;
        }
        if (mData != nullptr && (mFlags & ArrayFlags::OWNS_MEMORY) != 0) {
            T* grown = static_cast<T*>(std::realloc(mData, byteSize(newCapacity)));
            if (grown == nullptr) {
                throw std::bad_alloc();
            }
            mData = grown;
            mCapacity = newCapacity;
        } else if (mData != nullptr) {
            // Reallocating a block the array does not own would free it under its owner: copy instead.
            T* grown = static_cast<T*>(std::malloc(byteSize(newCapacity)));
            if (grown == nullptr) {
                throw std::bad_alloc();
            }
            if (mCount != 0) {
                std::memcpy(static_cast<void*>(grown), static_cast<const void*>(mData), byteSize(mCount));
            }
            mData = grown;
            mCapacity = newCapacity;
            mFlags |= ArrayFlags::OWNS_MEMORY;
        } else {
            // A block the array makes itself is its own to free, whatever flags it started with.
            allocMemory(newCapacity, mFlags | ArrayFlags::OWNS_MEMORY);
        }
    }

    // For an array without a block: `block`, of `capacity` elements, becomes its block but
    // stays its owner's (flag bit 0 cleared), so the array makes one of its own only when it
    // grows past it.
    void useBlock(T* block, uint64_t capacity) {
        mData = block;
        mCount = 0;
        mCapacity = capacity;
        mFlags &= ~ArrayFlags::OWNS_MEMORY;
    }

    // Appends one value, growing a full array by half plus one.
    void append(const T& value) {
        const T copy = value;  // value may live in the block that reserve moves
        if (mCount >= mCapacity) {
            reserve(mCount + 1);
        }
        mData[mCount++] = copy;
    }

    // Appends n values at once, growing to at least the needed size.
    void appendValues(const T* values, uint64_t n) {
        if (n == 0) {
            return;
        }
        reserve(mCount + n);
        std::memmove(static_cast<void*>(mData + mCount), static_cast<const void*>(values), byteSize(n));
        mCount += n;
    }

    // Exchanges blocks, counts, capacities and flags with `other` (a block changes hands without copying).
    void swap(ArrayPrimitiveType& other) noexcept {
        std::swap(mData, other.mData);
        std::swap(mCount, other.mCount);
        std::swap(mCapacity, other.mCapacity);
        std::swap(mFlags, other.mFlags);
    }

    // Makes target an owning copy with this capacity and the first count elements.
    void cloneArray(ArrayPrimitiveType& target) const {
        if (&target == this) {
            return;
        }
        target.allocMemory(mCapacity, ArrayFlags::OWNS_MEMORY);
        target.mCount = mCount;
        if (mCount != 0) {
            std::memcpy(static_cast<void*>(target.mData), static_cast<const void*>(mData), byteSize(mCount));
        }
    }

    // Frees an owned block and empties the array; a block it does not own is left alone.
    void releaseMemory() {
        if ((mFlags & ArrayFlags::OWNS_MEMORY) != 0) {
            std::free(mData);
            mData = nullptr;
            mCount = 0;
            mCapacity = 0;
        }
    }

    // The block; null when there is none.
    T* getData() { return mData; }
    const T* getData() const { return mData; }
    // Number of elements in use.
    uint64_t getCount() const { return mCount; }
    // Sets the number of elements in use; it cannot pass the capacity.
    void setCount(uint64_t count) {
        if (count > mCapacity) {
            throw std::length_error("array count beyond capacity");
        }
        mCount = count;
    }
    // Number of elements the block holds.
    uint64_t getCapacity() const { return mCapacity; }
    // Ownership flags (bit 0: the block is freed on destruction).
    uint32_t getFlags() const { return mFlags; }
    // Replaces the flags.
    void setFlags(uint32_t flags) { mFlags = flags; }
    // True when no element is in use.
    bool empty() const { return mCount == 0; }

    // Unchecked access by index.
    T& operator[](uint64_t index) { return mData[index]; }
    const T& operator[](uint64_t index) const { return mData[index]; }

    // Iteration over the elements in use.
    T* begin() { return mData; }
    T* end() { return mData + mCount; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + mCount; }

protected:
    static std::size_t byteSize(uint64_t n) {
        if (n > SIZE_MAX / sizeof(T)) {
            throw std::bad_alloc();
        }
        return static_cast<std::size_t>(n) * sizeof(T);
    }

    T* mData = nullptr;
    uint64_t mCount = 0;
    uint64_t mCapacity = 0;
    uint32_t mFlags = 0;
};

// Array of class-typed elements made with the array form of new.
template <typename T>
class Array {
public:
    // Empty array with flags 0: it owns nothing until a block is allocated.
    Array() = default;
    // Empty array with the given flags (some owners start theirs with flags 3).
    explicit Array(uint32_t flags) : mFlags(flags) {}
    ~Array() {
        if ((mFlags & ArrayFlags::OWNS_MEMORY) != 0) {
            freeBlock();
        }
    }

    // Arrays are copied only through cloneArray by their owners.
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    // Destroys and frees the elements and empties the array.
    virtual void releaseMemory() { freeBlock(); }

    // A block of n default-constructed elements (none when n is 0); count 0; the array owns it.
    void allocMemory(uint64_t n) {
        freeBlock();
        if (n != 0) {
            mData = new T[n];
        }
        mCapacity = n;
        mCount = 0;
        mFlags |= ArrayFlags::OWNS_MEMORY;
    }

    // Makes target a copy with this capacity, copying the first count elements.
    void cloneArray(Array& target) const {
        if (&target == this) {
            return;
        }
        target.allocMemory(mCapacity);
        target.mCount = mCount;
        for (uint64_t i = 0; i < mCount; ++i) {
            target.mData[i] = mData[i];
        }
    }

    // The block; null when there is none.
    T* getData() { return mData; }
    const T* getData() const { return mData; }
    // Number of elements in use.
    uint64_t getCount() const { return mCount; }
    // Sets the number of elements in use; it cannot pass the capacity.
    void setCount(uint64_t count) {
        if (count > mCapacity) {
            throw std::length_error("array count beyond capacity");
        }
        mCount = count;
    }
    // Number of elements the block holds.
    uint64_t getCapacity() const { return mCapacity; }
    // Ownership flags.
    uint32_t getFlags() const { return mFlags; }
    // True when no element is in use.
    bool empty() const { return mCount == 0; }

    // Unchecked access by index.
    T& operator[](uint64_t index) { return mData[index]; }
    const T& operator[](uint64_t index) const { return mData[index]; }

    // Iteration over the elements in use.
    T* begin() { return mData; }
    T* end() { return mData + mCount; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + mCount; }

private:
    void freeBlock() {
        delete[] mData;
        mData = nullptr;
        mCount = 0;
        mCapacity = 0;
    }

    T* mData = nullptr;
    uint64_t mCount = 0;
    uint64_t mCapacity = 0;
    uint32_t mFlags = 0;
};

// Array of owned framework objects; deletes every non-null element when destroyed.
template <typename T>
class PointerArray : public ArrayPrimitiveType<T*> {
    using Base = ArrayPrimitiveType<T*>;

public:
    // Empty array with flags 3.
    PointerArray() : Base(ArrayFlags::DEFAULT) {}
    // Empty array with the given flags.
    explicit PointerArray(uint32_t flags) : Base(flags) {}
    virtual ~PointerArray() {
        deleteElements();
        // Most arrays of an object stay empty: their null block needs no call.
        if (this->mData != nullptr && (this->mFlags & ArrayFlags::OWNS_MEMORY) != 0) {
            std::free(this->mData);
        }
        this->mData = nullptr;
        this->mCount = 0;
        this->mCapacity = 0;
    }

    // Element i becomes a deep copy of source element i (null stays null); the count follows the source.
    void cloneElements(const ArrayPrimitiveType<T*>& source) {
        if (&source == this) {
            return;
        }
        clear();
        this->reserve(source.getCount());
        for (uint64_t i = 0; i < source.getCount(); ++i) {
            this->mData[i] = copyElement(source[i]);
            // Counted one by one so a throwing copy leaves nothing unowned.
            this->mCount = i + 1;
        }
    }

    // Deletes every element and sets the count to 0; the block stays.
    void clear() {
        deleteElements();
        this->mCount = 0;
    }

private:
    void deleteElements() {
        for (uint64_t i = 0; i < this->mCount; ++i) {
            delete this->mData[i];
            this->mData[i] = nullptr;
        }
    }

    static T* copyElement(const T* element) {
        if (element == nullptr) {
            return nullptr;
        }
        // Polymorphic elements copy themselves; the others by their copy constructor.
        if constexpr (requires { element->clone(); }) {
            return element->clone();
        } else {
            return new T(*element);
        }
    }
};

}  // namespace Daskel
