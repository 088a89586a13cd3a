<?php
class Crlf
{
	public function a()
	{
		return "x
y";
	}
}
