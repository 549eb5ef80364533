// How a fault found while compiling is reported: by the compiler's one error,
// which names the fault and what is wrong.
#pragma once

#include <cstddef>

// `Fault` is a class template that is never defined, named after the fault,
// with what is wrong as its arguments, such as
// character_missing_from_shift_jis_table<'U', '+', '8', 'A', '0', '8'>.
// Where Wrong is true, compile_fault<Wrong, Fault> is sizeof(Fault), which
// needs Fault complete: it never is, and that is the error, naming Fault.
// Not constexpr, so that no error about a constant expression follows it;
// each instance is a variable of its own, so that each fault is an error of
// its own.
template <bool Wrong, typename Fault>
inline const std::size_t compile_fault = 0;

template <typename Fault>
inline const std::size_t compile_fault<true, Fault> = sizeof(Fault);
