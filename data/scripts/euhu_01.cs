// End-user script for a human player: a reminder when the stores run low.
player.remindLowStores = 1;
