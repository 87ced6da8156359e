#pragma once
// libzip, loaded when a zip package is first read or written. The program's start does not load
// it: libzip brings the cryptography and bzip2 libraries along, and loading and relocating them
// took a noticeable part of the time to the first window, for packages that most runs never
// touch.
#include <zip.h>

#include <string>

namespace qv {

// The functions of libzip that the package reader and writer use.
#define QV_ZIP_FUNCTIONS(X)                                                                              \
    X(zip_close) X(zip_discard) X(zip_error_fini) X(zip_error_init) X(zip_error_init_with_code)          \
    X(zip_error_strerror) X(zip_fclose) X(zip_file_add) X(zip_file_set_mtime) X(zip_fopen_index)         \
    X(zip_fread) X(zip_get_num_entries) X(zip_open) X(zip_open_from_source) X(zip_set_file_compression)  \
    X(zip_source_buffer) X(zip_source_buffer_create) X(zip_source_close) X(zip_source_free)              \
    X(zip_source_keep) X(zip_source_open) X(zip_source_read) X(zip_source_stat) X(zip_stat_index)        \
    X(zip_stat_init) X(zip_strerror)

struct ZipLibrary {
#define QV_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
    QV_ZIP_FUNCTIONS(QV_ZIP_MEMBER)
#undef QV_ZIP_MEMBER
};

// The library, loaded on the first call (thread-safe); nullptr when it cannot be loaded or lacks
// a function, with Why telling which.
const ZipLibrary* LoadZipLibrary(std::string& Why);

}  // namespace qv
