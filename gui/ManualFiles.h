#pragma once
// The user manual and its pictures as compiled into the program from
// res/manual/ (the table is generated at build time by
// res/manual/embed_files.cmake).
#include <cstddef>

struct EmbeddedFile
{
    const char* name;
    const unsigned char* data;
    size_t size;
};

// Every file of res/manual/ that the program carries, sorted by name.
extern const EmbeddedFile manualFiles[];
extern const size_t manualFileCount;
