<?php
$s = "café";
function f() { return "ÿ"; }
