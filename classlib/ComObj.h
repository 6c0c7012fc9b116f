// Ownership of COM interface pointers. Windows only.
#pragma once

#include <objbase.h>

// Owns one reference to a COM interface and releases it at scope end.
template <class T> class TComPtr
{
  public:
    TComPtr() = default;
    explicit TComPtr(T* ptr) : FPtr(ptr) {}
    ~TComPtr()
    {
        if (FPtr)
            FPtr->Release();
    }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    // The address to fill, for calls that hand out a new reference; the pointer must be empty.
    T** operator&() { return &FPtr; }
    T* operator->() const { return FPtr; }
    T* Get() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }

  private:
    T* FPtr = nullptr;
};
