// Forced into every core source by the build: names of the curses and Qt interfaces are poisoned,
// so that a front-end header or call in the core is a compile error, not a comment broken.
#pragma once

#pragma GCC poison initscr newterm endwin newwin delwin wrefresh doupdate wgetch getch
#pragma GCC poison waddch waddnstr mvwaddch mvaddch mvprintw wmove wclrtoeol keypad nodelay
#pragma GCC poison cbreak noecho start_color init_pair has_colors curs_set
#pragma GCC poison stdscr curscr NCURSES_VERSION _XOPEN_CURSES
#pragma GCC poison QT_VERSION Q_OBJECT QObject QWidget QApplication QCoreApplication
#pragma GCC poison QGuiApplication QString QPainter QEvent QTimer QMessageBox QDialog
#pragma GCC poison XOpenDisplay wl_display_connect
