// The editor's command line: its options before or after the ROM, "--"
// ending them, and an option it does not know refused with its reason.
#include "ui/CommandLine.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

TEST(CommandLineTest, OptionsAreTakenWhereverTheyStand) {
    const struct {
        QStringList Arguments;
        QString Screenshot;
        QSize Size;
        QStringList Rom;
    } cases[] = {
        {{}, {}, {}, {}},
        {{"game.gba"}, {}, {}, {"game.gba"}},
        {{"--screenshot", "out.png", "game.gba"}, "out.png", {}, {"game.gba"}},
        {{"game.gba", "--screenshot", "out.png"}, "out.png", {}, {"game.gba"}},
        {{"game.gba", "--screenshot=out.png", "--size", "800x600"},
         "out.png",
         {800, 600},
         {"game.gba"}},
        {{"--size", "800x600", "My", "Hack.gba", "--screenshot", "o.png"},
         "o.png",
         {800, 600},
         {"My", "Hack.gba"}},
        // After "--" every word names the ROM, even one that looks like an option.
        {{"--", "--screenshot.gba"}, {}, {}, {"--screenshot.gba"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(u' ').toStdString());
        const CommandLine line = ParseCommandLine(c.Arguments);
        EXPECT_EQ(line.Error, QString());
        EXPECT_EQ(line.Screenshot, c.Screenshot);
        EXPECT_EQ(line.Size, c.Size);
        EXPECT_EQ(line.Rom, c.Rom);
    }
}

TEST(CommandLineTest, WhatItCannotTakeIsRefusedWithTheReason) {
    const struct {
        QStringList Arguments;
        QString Error;
    } cases[] = {
        {{"game.gba", "--frob"}, "Unknown option 'frob'."},
        {{"-x", "game.gba"}, "Unknown option 'x'."},
        {{"game.gba", "--screenshot"}, "Missing value after '--screenshot'."},
        {{"--screenshot", "o.png", "--size", "800"},
         "--size takes WIDTHxHEIGHT, such as 1280x800."},
        {{"--size", "0x600"}, "--size takes WIDTHxHEIGHT, such as 1280x800."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(u' ').toStdString());
        EXPECT_EQ(ParseCommandLine(c.Arguments).Error, c.Error);
    }
}

} // namespace
