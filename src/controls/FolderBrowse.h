#pragma once
// The rules of the folder-choosing dialog, free of any window: shortening a path for its status
// line, the language-dependent captions of its label and New folder button, the path of a new
// folder, and the place and size of the New folder button.
#include <string>
#include <string_view>
#include <vector>

#include "core/Rect.h"

namespace qv {

// Shortens the path S to at most M characters by replacing leading folders with "...", keeping
// the drive (or the server of a network path) and as many trailing folders as fit:
// "D:\Data\Diffraction\Projects\2004\Mineral samples\Reference database" becomes
// "D:\...\2004\Mineral samples\Reference database" for M = 50. A path of at most M characters,
// M <= 5, or a path with fewer than two separators after its second character is only cut to M.
// A last folder that does not fit is cut to M - 3 characters followed by "...".
// Separator is "\" for Windows-form paths (a separator at position 1 or 2 starts a network path
// "\\server"); with "/" a path starting with one "/" keeps that root and "//" starts a network
// path.
std::string ShortenPath(std::string_view S, int M, char Separator = '/');

// The lines "key=text" of a caption list, language key first ("Default", "0409", ...).
using CaptionList = std::vector<std::string>;
CaptionList DefaultLabelCaptions();
CaptionList DefaultNewFolderCaptions();
// The caption for the language key: its value when the key is present, else the value of
// "Default", else the value of the first line; empty for an empty list.
std::string ChooseCaption(const CaptionList& List, std::string_view LanguageKey);
// The four-digit language key of a locale name ("de_DE" -> "0407", "en_GB" -> "0809", "fr" ->
// "040C"); "0409" for a locale this table does not know.
std::string LanguageKeyOfLocale(std::string_view LocaleName);

// The path of a new folder Name under Current: a separator is put between them unless Name
// begins with one or Current ends with one.
std::string NewFolderPath(std::string_view Current, std::string_view Name, char Separator = '/');

// The New folder button for PixelsPerInch p, the dialog's client height h, its caption bar
// height and the width of the caption text in the button's font: the place and size of the
// table of 72/96, 120, 144 and 192 pixels per inch (else scaled from 96), the width then the
// caption width + 12 but at least 75 (72 ppi) or p * 75 / 96.
TRect NewFolderButtonRect(int PixelsPerInch, int ClientHeight, int CaptionBarHeight, int CaptionTextWidth);

}  // namespace qv
