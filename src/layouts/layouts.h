#pragma once
// The further accounting-system layouts, put into the export dispatch's writer slots.

// Fills the dispatch's slots of "EBS", "Mult", the pipe-delimited keys, "MM", "FORTES", "RADAR",
// "Dominio", "LayoutCordilheira" and "Prosoft" with their writers. Called once at start-up.
void installLayoutWriters();
