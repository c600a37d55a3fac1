#pragma once

#include <QStringList>

// Each command takes its own arguments (after the command name) and returns the exit code.
// Errors go to stderr with a non-zero exit.
struct LessonCommand
{
    const char *name;
    const char *usage;
    int (*run)(const QStringList &args);
};

// The table of commands, defined in main.cpp.
extern const LessonCommand lessonCommands[];
extern const int lessonCommandCount;

// The commands, one file each.
int runInspect(const QStringList &args);
int runRender(const QStringList &args);
int runPack(const QStringList &args);
int runBench(const QStringList &args);
