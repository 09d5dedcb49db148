// kdev's disclists command.
#pragma once

// kdev disclists <folder> [--out DIR]: the installation's project database (under <folder>/drives)
// loaded into the editor's table, then the editor's five asset lists and five copy batches written
// into DIR (default: the working directory), each printed with its line count. A file that cannot be
// created: "cannot create <name>", status 1. Wrong arguments: 2.
int KdevDiscLists(int argc, char **argv);
