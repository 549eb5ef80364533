// A result row: a screen text with exactly one "%d", split there when
// compiling. Only write_number_text takes it; write_text cannot.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/number_text.h"
#include "console/text.h"

struct ResultRow {
  Text before;  // up to the "%d"
  Text after;   // from just past it
};

namespace result_row_parts {

template <Utf8 Source>
inline constexpr std::string_view source_view{Source.bytes, sizeof(Source.bytes) - 1};

template <Utf8 Source, std::size_t From, std::size_t Length>
consteval Utf8<Length> slice() {
  Utf8<Length> part;
  for (std::size_t i = 0; i < Length; ++i) {
    part.bytes[i] = Source.bytes[From + i];
  }
  return part;
}

template <Utf8 Source>
inline constexpr std::size_t before_length =
    split_at_placeholder(source_view<Source>).before.size();
template <Utf8 Source>
inline constexpr std::size_t after_length = split_at_placeholder(source_view<Source>).after.size();

}  // namespace result_row_parts

template <Utf8 Source>
requires(placeholder_count(result_row_parts::source_view<Source>) ==
         1) inline constexpr ResultRow result_row{
    text<result_row_parts::slice<Source, 0, result_row_parts::before_length<Source>>()>,
    text<result_row_parts::slice<Source,
                                 result_row_parts::before_length<Source> + PLACEHOLDER.size(),
                                 result_row_parts::after_length<Source>>()>};
