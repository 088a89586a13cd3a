<?php
$a = 'never
ends;
