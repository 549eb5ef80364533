// Starts the in-memory console on the given input.
#pragma once

#include <cstddef>

void start_memory_console(const char* input, std::size_t size);
std::size_t memory_console_output_size();
