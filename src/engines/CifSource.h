#pragma once
// The CIF reading component behind the CIF import: a cursor over the data blocks of one
// Crystallographic Information File, asked item by item. The members follow the calls the import
// makes, in their order and meaning; our implementation (NewCifSource) parses the file once with
// its own CIF 1.1 reader into views of the file's text and indexes each block's data names and
// loop columns when the block is entered. Syntax: S. R. Hall, F. H. Allen and I. D. Brown, "The Crystallographic
// Information File (CIF)", Acta Cryst. A47 (1991) 655-685, and International Tables for
// Crystallography Vol. G (2006), 2.2; data names of powder data from the pdCIF dictionary (ibid. 4.2).
//
// Cursor rules:
// - data_(" ") enters the next data block of the file (the first one on the first call); any
//   other name enters the block of that name (compared without regard to case).
// - A looped item is read packet by packet: the first request of an item of a loop gives its
//   value in the loop's current row; requesting an item that was already read in the current
//   row moves the whole loop to its next row first. So reading the items of one row, then the
//   same items again, walks the loop row by row. Past the last row the items are not found.
//   mloop() tells whether the loop of the item just read has another row; a non-looped item
//   resets it; an item that is not found leaves it as it was.
// - A text field (";" ... ";") is returned line by line: mtext() tells whether the value just
//   read by char_ goes on in another line, which the next char_ of the same item returns.
// - The CIF values "?" and "." (unknown, inapplicable) count as not found; numb_ also does not
//   find a value that is not a number. Entering a block starts every loop of it from the top.
// - geterr() hands over (once) the message of a failure to open or parse the file; that of a
//   loop whose values do not fill its rows names the line of the row that lost or gained a
//   value, where the loop's lines show it (each line holding the same whole rows).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qv {

class CifSource {
public:
    virtual ~CifSource() = default;

    // Prepares the component. The four numbers are unit numbers of the interface the import was
    // written against (1, 2, 3, 6); they have no meaning here.
    virtual void init_(std::int32_t Unit1, std::int32_t Unit2, std::int32_t Unit3, std::int32_t Unit4) = 0;
    // Opens and parses the file; above 0 when it is open, 0 when it could not be opened, -1 when
    // it opened but could not be parsed. A failure leaves a message for geterr; that of a parse
    // failure names the line and what the parser expected there. A value with blanks and no
    // quotes (the rest of its tag's line) is read as one value when the strict parse fails, and a
    // DOS end-of-file byte ends the file.
    virtual std::int32_t ocif_(const std::string& FileName) = 0;
    // Enters a data block (see above); above 0 when it was entered.
    virtual std::int32_t data_(const std::string& BlockName) = 0;
    // The name of the current block; above 0 when there is one.
    virtual std::int32_t mbloc(std::string& BlockName) = 0;
    // The text of an item of the current block (quotes removed); above 0 when found.
    virtual std::int32_t char_(const std::string& Item, std::string& Text) = 0;
    // The number of an item and its standard uncertainty ("1.5406(2)" gives 1.5406 and 0.0002;
    // 0 without one); above 0 when found and a number.
    virtual std::int32_t numb_(const std::string& Item, float& Value, float& Uncertainty) = 0;
    // Several looped items at once, for long loops read row by row: when the names of Items that
    // are in the current block all are columns of one loop whose cursor has not moved yet,
    // Columns[k] gets the numbers of Items[k] row by row (NaN where a row holds no number; empty
    // for a name not in the block) and the result is the loop's row count. Otherwise -1: read
    // the items one by one. The cursor does not move.
    virtual std::int64_t numbcols(std::span<const std::string> Items, std::vector<std::vector<float>>& Columns) = 0;
    // Where the value that numb_ just found to be no number stands, or the first such value (row
    // by row) of the columns numbcols just gave: its line in the file, counted from 1, and that
    // line's text; above 0 when there is one ("?" and "." are values not given, not values that
    // are no number).
    virtual std::int32_t badnumb(std::size_t& Line, std::string& Text) = 0;
    // Where the value that numb_ last found stands (a number or not): its line in the file,
    // counted from 1, and that line's text; above 0 when numb_ found one.
    virtual std::int32_t numbline(std::size_t& Line, std::string& Text) = 0;
    // The same for the value of Item in row Row (counted from 0) of its loop, as numbcols gives
    // the rows; above 0 when the current block holds Item in a loop of that many rows.
    virtual std::int32_t colline(const std::string& Item, std::size_t Row, std::size_t& Line, std::string& Text) = 0;
    // Non-zero while the text just read by char_ goes on in another line.
    virtual std::int32_t mtext() = 0;
    // Non-zero while the loop of the item just read has another row.
    virtual std::int32_t mloop() = 0;
    // 1 with the waiting error message, which is then cleared; 0 when none waits.
    virtual std::int32_t geterr(std::string& Message) = 0;
    // Closes the file and forgets everything read.
    virtual void purge_() = 0;
};

// Our implementation.
std::unique_ptr<CifSource> NewCifSource();

}  // namespace qv
