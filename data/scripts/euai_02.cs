// End-user script for a computer player: trade first, expand later. The editor
// only stores this file in a mission; it never runs it.
player.tradeFirst = 1;
player.expandAfter = 600;
