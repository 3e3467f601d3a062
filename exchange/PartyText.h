#pragma once
// A party as the plain text that battle simulators and team builders import
// and export, one block per member and a blank line between blocks:
//
//   Species @ Held Item
//   Level: 50
//   IVs: 12 HP / 12 Atk / 12 Def / 12 SpA / 12 SpD / 12 Spe
//   AI Value: 100
//   - Move One
//   - Move Two
//
// Names are the ROM's own, as the editor's lists show them. The games give
// every IV of a member the value AI value x 31 / 255 (rounded down); the IVs
// line shows it for simulators, and "AI Value:" carries the exact number.
//
// Reading is as tolerant as team builders are (spaces, CRLF, blank lines, a
// nickname "Nick (Species)", a gender "(M)" or "(F)", the lines such tools
// write for what the ROM does not hold: Ability, EVs, a nature, Shiny...)
// and strict wherever bytes depend on it: a name the ROM does not have, a
// number out of its box's range, a seventh member or a line it does not know
// refuses the whole text with the line where it is.
//
// Names are matched as written first, then without regard to case, then by
// their letters and digits alone (so "Thunder Punch" finds "THUNDERPUNCH");
// a name that a looser match finds more than once is refused. A name may
// carry its number, "Name #N", and "#N" alone is any 16-bit number: that is
// how the text keeps a name the ROM lists twice, an empty name, or a number
// beyond the ROM's list (a hack's larger tables), so every party comes back
// with its own bytes.
#include "rom/Error.h"
#include "rom/LoadedRom.h"
#include "trainer/AiFlags.h"
#include "trainer/Records.h"

#include <string>
#include <string_view>

namespace tolvane {

// The text of a party's members (at most six): the layout's held items and
// attacks shown as the rules above say, with what the text could otherwise not
// show written so that it reads back to the same bytes:
// - a layout with held items where no member holds one shows the first member
//   "@" the ROM's name of item 0 (the list's "no item");
// - attacks are listed up to a member's last attack that is not 0 (an empty
//   slot between two shows the ROM's name of attack 0); when no member has
//   one, the first member lists its first, attack 0, to show the layout;
// - the spare word of layouts 0 and 1, when it is not 0, as "Spare Word: 0x1234".
// Fails for a layout above 3 and a party without members.
Result<std::string> FormatPartyText(const RomLists& lists, const PartyValues& party);

// Reads a party text: the layout follows what the text has (held items
// and/or attacks), the count its members. A member without a Level line is
// level 100, as team builders leave that line out; without "AI Value:" the
// AI value is the smallest that gives the IVs line's value (a stat the line
// leaves out is 31, as in those tools), or 0 without an IVs line either.
// A failure says "line N: what is wrong" (Errc::InvalidArgument).
Result<PartyValues> ParsePartyText(std::string_view utf8, const RomLists& lists);

} // namespace tolvane
