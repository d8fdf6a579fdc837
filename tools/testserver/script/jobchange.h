#pragma once

// The job-change NPC's book as the server keeps it: the exchange points a job change earns, the
// pieces of old-job equipment it takes back by tab and row, and the piece each job and gender
// receives.
namespace testserver::script::jobchange {

// The points a job change earns at that rebirth level (none below 1 or above 16).
int pointsForRebirth(int lvzs);

struct Offer {
    int warriorPiece = 0;  // the warrior's piece of the row
    int price = 0;         // exchange points
};
// The row of a tab (1 to 13) and index (from 1), or null.
const Offer* offer(int tab, int index);

// The piece of a row for a job (100 warrior, 101 mage, 102 taoist) and gender (201 female wears
// the female clothes, 5000 above the male ones).
int pieceFor(int warriorPiece, int job, int gender);

}  // namespace testserver::script::jobchange
