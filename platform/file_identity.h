// Whether two paths name the same file: by the file's identity on its volume
// where both exist (hard links, different spellings of one path), by name
// otherwise. Any thread.
#pragma once

// 1: the same file; 0: different files.
int SameFile(const char* a, const char* b);
