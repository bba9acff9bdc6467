/*
 * Prints a labelled CLOCK_MONOTONIC reading in milliseconds to stderr.
 */
#pragma once
#include <cstdio>
#include <ctime>
inline void TRACO(const char* s) { timespec t; clock_gettime(CLOCK_MONOTONIC, &t); std::fprintf(stderr, "T %s %.3f\n", s, t.tv_sec * 1e3 + t.tv_nsec / 1e6); }
