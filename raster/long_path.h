// The form of a path that Windows opens whatever its length.
//
// Without the \\?\ prefix the file functions refuse paths of MAX_PATH (260)
// characters or more. With it, Windows takes the path as it stands: only
// backslashes separate, nothing is made absolute. So only a long absolute
// path is rewritten:
//   C:\dir\file.svg            ->  \\?\C:\dir\file.svg
//   \\server\share\file.svg    ->  \\?\UNC\server\share\file.svg
// with forward slashes turned into backslashes. Shorter paths, relative
// paths and paths already in a \\?\ or \\.\ form are kept as they are.
// Platform-free.
#pragma once

#include <string>

constexpr size_t kLongPathLength = 260;

std::wstring PathForOpening(const std::wstring& path);
