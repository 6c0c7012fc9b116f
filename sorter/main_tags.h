// The tag texts the main window reads from a file: the list refresh for its keys and titles, the
// doubles search for the pairs it compares.
#pragma once

#include <string>

struct TTagTexts {
    std::string Artist;
    std::string Title;
};

// The artist and title of one file's tag; both empty for a file without a tag. A file whose tag
// cannot be opened or read is treated like an untagged one: one damaged file must not stop the
// refresh (and the automatic sort with it), nor the doubles search. The engine it reads with is
// made with owner and closes the file before this returns.
TTagTexts ReadTagTexts(const std::string& fileName, void* owner);
