// Panes: splitting, deleting, resizing, scrolling and moving between them.
#pragma once

#include "records.hpp"

int WPOPUP(BUFFER* bp);
int GETWPOS();
int GETCWNUM();
int GETTWNUM();
