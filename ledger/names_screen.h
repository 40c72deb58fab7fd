// The names screen of the main menu: names and addresses of account numbers
// and nominal codes, browsed and edited in the browse and edit screen in
// alphabetical order (NAM21).
#pragma once

// Action of "N NAMES": takes down and disposes of the menu, runs the screen,
// then disposes of the current window. The caller shows the main menu.
void names_screen();
// Field-list routine (browse view) and edit-form routine of the screen.
int names_list();
int names_form();
