// The tag engine's component base. The window layer's component tree belongs to the Windows-only
// part of the class library, which the portable engine does not link; the engine only records
// the owner it was created with (typically a window), and its creator frees it.
#pragma once

class TID3Component
{
  public:
    explicit TID3Component(void* owner) : FOwner(owner) {}
    virtual ~TID3Component() = default;
    TID3Component(const TID3Component&) = delete;
    TID3Component& operator=(const TID3Component&) = delete;

    void* Owner() const { return FOwner; }

  private:
    void* FOwner;
};
