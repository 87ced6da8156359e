#pragma once
// The messages of the reference database: resource texts whose "%s" and "%d" places are filled
// in order with the given texts.
#include <initializer_list>
#include <string>

#include "core/ResourceTexts.h"

namespace qv {

inline std::string FillText(std::string format, std::initializer_list<std::string> args) {
    std::size_t from = 0;
    for (const std::string& arg : args) {
        std::size_t at = from;
        while ((at = format.find('%', at)) != std::string::npos && at + 1 < format.size() &&
               format[at + 1] != 's' && format[at + 1] != 'd')
            ++at;
        if (at == std::string::npos || at + 1 >= format.size()) break;
        format.replace(at, 2, arg);
        from = at + arg.size();
    }
    return format;
}

inline std::string FillRes(Res id, std::initializer_list<std::string> args) { return FillText(ResText(id), args); }

}  // namespace qv
