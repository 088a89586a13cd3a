<?php function bom() { return "йя"; }
