#pragma once
// Installs what the explorer library serves the program: the dialog manager as the program's dialog
// service, and the selection manager as the program's selection window (closed with a project);
// both are also what "Editieren" of the error list opens.
// The main window installs its TreeManager itself (TreeManager::setInstance), on its tree.
void installExplorerServices();
