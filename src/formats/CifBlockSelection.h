#pragma once
// The rules of the structure-choice dialog of the CIF import: a grid with a header row and one
// row per data block of the file (number, "Use" mark, block name, formula, space group), of which
// at most seven are marked. The Qt window only shows the grid and forwards clicks.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class CifBlockSelection {
public:
    // The most structures one import takes.
    static constexpr std::int32_t kMaxStructures = 7;
    static constexpr std::int32_t kColumnCount = 5;
    static constexpr std::array<std::int32_t, kColumnCount> kColumnWidths = {35, 25, 240, 135, 100};
    static constexpr std::int32_t kHelpContext = 7380;

    // Taken: the structures already taken before this import; blocks are marked while
    // Taken + their running number stays at most 7.
    explicit CifBlockSelection(std::uint8_t Taken = 0);

    // Adds a row for a data block, marked as described above.
    void AddBlock(const std::string& Name, const std::string& Formula, const std::string& SpaceGroup);

    // Rows of the grid, the header row 0 included; at least 2 (an empty row 1 before any block).
    std::int32_t RowCount() const;
    // The text of a cell: row 0 holds the headers "No.", "Use", "Name", "Formula", "Space group";
    // a block row its number from 1, "X" or nothing, name, formula and space group. Empty outside
    // the grid.
    std::string Cell(std::int32_t Column, std::int32_t Row) const;
    // Whether the block of grid row Row (1 = the first block) is marked.
    bool IsMarked(std::int32_t Row) const;
    // The name of the block of grid row Row; empty outside the blocks.
    std::string BlockName(std::int32_t Row) const;

    // Counts the marked rows and keeps the count (the form's field).
    std::int32_t CheckPhaseCount();
    std::int32_t MarkedCount() const { return marked_; }

    // A click on grid row Row: with seven rows marked, a click on an unmarked row shows the
    // warning "Maximum number structures (7) reached !" and changes nothing; the header row does
    // nothing; any other row toggles its mark.
    void Click(std::int32_t Row);

    // "CIF / CRYSTIN Import Structures", and " - <file name>" once the file is known.
    std::string Caption() const;
    void SetFileName(const std::string& FileNameWithoutPath) { fileName_ = FileNameWithoutPath; }

private:
    struct Row {
        std::string Name;
        std::string Formula;
        std::string SpaceGroup;
        bool Use = false;
    };
    std::vector<Row> rows_;
    std::int32_t running_;  // Taken + the blocks added
    std::int32_t marked_ = 0;
    std::string fileName_;
};

}  // namespace qv
