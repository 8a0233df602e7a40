// Hints about memory to the operating system. They change nothing a program
// can observe except its speed. Any thread.
#pragma once

#include <cstddef>

// Tells the system that the size bytes at block (from malloc, calloc or
// realloc) will soon be used whole, so that it may back them with large pages
// and take far fewer page faults while they are filled. Blocks smaller than
// a large page are left alone.
void AdviseWholeUse(void* block, size_t size);
