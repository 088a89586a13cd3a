<?php
$s = "first

	last";

