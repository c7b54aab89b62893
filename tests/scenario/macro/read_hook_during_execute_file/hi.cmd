set %seen 1
