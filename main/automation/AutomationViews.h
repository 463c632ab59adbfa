#pragma once
// Gives the data root IDaten of the application core its ten views (ILiegenschaft, IUntersuchung,
// IHaltung, ISchacht, IInspektion, IInspektionSchacht, IKuerzel, IKuerzelInfo, IKuerzelSchacht,
// IZustandUTag). The program calls it at its start; calling again does no harm.

void registerAutomationViews();
